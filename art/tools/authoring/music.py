# Authoring helper: assembles music.abc from sections; checks every bar's length.
# Run from anywhere with python3; the build itself only reads the files it writes.
import os
ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
import re
chords = {
 'C':  ('C,', 'G,', 'E,', '[CEGB]', 'c e g b'.split()),
}
# chord -> (bass root, fifth, third/approach, ep voicing, pad voicing)
CH = {
 'Cmaj7': ('C,', 'G,,', 'E,', '[EGB]', '[CEGB]'),
 'Am7':   ('A,,', 'E,', 'C,', '[EGc]', '[A,CEG]'),
 'Dm7':   ('D,', 'A,,', 'F,', '[FAc]', '[DFAc]'),
 'G7':    ('G,,', 'D,', 'B,,', '[FGB]', '[G,B,DF]'),
 'Em7':   ('E,', 'B,,', 'G,', '[GBd]', '[EGBd]'),
 'A7':    ('A,,', 'E,', '^C,', '[G^ce]', '[A,^CEG]'),
 'Fmaj7': ('F,', 'C,', 'A,,', '[Ace]', '[FACE]'),
 'G':     ('G,,', 'D,', 'B,,', '[GBd]', '[G,B,D]'),
 'E7':    ('E,', 'B,,', '^G,', '[^GBd]', '[E^G,B,D]'),
 'C':     ('C,', 'G,,', 'E,', '[EGc]', '[CEG]'),
}
intro = ['Cmaj7','Am7','Dm7','G7']
A = ['Cmaj7','Am7','Dm7','G7','Cmaj7','Em7 A7','Dm7 G7','C']
B = ['Fmaj7','G','Em7','Am7','Dm7','G7','Cmaj7','E7']
B2 = ['Fmaj7','G','Em7','Am7','Dm7','G7','Cmaj7','G7']
form = [('intro',intro),('A1',A),('A2',A),('B1',B),('A3',A),('B2',B2),('outro',intro)]

melA = ['z E G c B2 G2','A c B A G2 E2','F A d c A2 F2','G B d B G4',
        'z E G c e2 d c','B2 G B A2 ^c A','d f e d B G A B','c6 z2']
melA3 = ['z E G c B2 G2','A c B A G2 E2','F A d c A2 F2','G B d B G4',
        'z E G c e2 g e','d2 B d ^c2 e c','d f e d B G A B','c4 z4']
melB = ['A2 c2 f2 e2','d2 B2 G4','G B e d B2 G2','A c e d c2 A2',
        'F A d c A F D F','G4 B2 d2','e2 d c B c G E','^G2 B2 e2 d2']
melB2 = ['A2 c2 f2 e2','d2 B2 G4','G B e d B2 G2','A c e d c2 A2',
        'F A d c A F D F','G4 B2 d2','e d c B c2 G E','D2 G2 B2 d2']
counterA = ['e4 d4','c4 e4','f4 a4','g8','e4 g4','g4 e4','f4 d4','e8']
counterB2 = ['c8','B8','B8','c8','A8','B8','G8','B4 d4']
rest = 'z8'
outroFlute = ['z4 G2 A2','c4 B2 A2','F4 A2 c2','B6 z2']

def bars_of(section, part):
    name, ch = section
    n = len(ch)
    if part == 'lead':
        # The vibraphone sings an octave above the flute and the chords, clear of their register.
        bars = {'intro':[rest]*4,'A1':melA,'A2':melA,'B1':[rest]*8,'A3':melA3,'B2':melB2,'outro':[rest]*4}[name]
        return [octave_up(b) for b in bars]
    if part == 'flute':
        return {'intro':[rest]*4,'A1':[rest]*8,'A2':counterA,'B1':melB,'A3':[rest]*8,'B2':counterB2,'outro':outroFlute}[name]
    out=[]
    for c in ch:
        cs = c.split()
        if part == 'bass':
            if len(cs)==1:
                r,f,t,_,_ = CH[cs[0]]
                out.append(f'{r}3 {f} {r}2 {t}2')
            else:
                a,b = CH[cs[0]], CH[cs[1]]
                out.append(f'{a[0]}3 {a[1]} {b[0]}3 {b[1]}')
        elif part == 'keys':
            if len(cs)==1:
                v = CH[cs[0]][3]
                out.append(f'z2 {v}2 z {v} z2' if name != 'intro' and name != 'outro' else f'{v}4 {v}4')
            else:
                a,b = CH[cs[0]][3], CH[cs[1]][3]
                out.append(f'z2 {a}2 z2 {b}2' if name not in ('intro','outro') else f'{a}4 {b}4')
        elif part == 'pad':
            if len(cs)==1:
                out.append(f'{CH[cs[0]][4]}8')
            else:
                out.append(f'{CH[cs[0]][4]}4 {CH[cs[1]][4]}4')
        elif part == 'drums':
            # kick C,, ; side stick ^C,, ; closed hat ^F,, ; shaker ^A ; ride ^D,
            if name in ('intro','outro'):
                out.append('[C,,^F,,] ^F,, ^F,, ^F,, [C,,^F,,] ^F,, ^F,, ^F,,')
            elif name.startswith('B'):
                out.append('[C,,^D,] ^D, [^C,,^D,] ^D, [C,,^D,] [C,,^D,] [^C,,^D,] ^D,')
            else:
                out.append('[C,,^F,,] ^F,, [^C,,^F,,] ^F,, [C,,^F,,] [C,,^F,,] [^C,,^F,,] ^F,,')
    return out

def octave_up(bar):
    # every note of a bar an octave higher: C -> c, C, -> C, c -> c'
    def up(m):
        acc, note, marks = m.group(1), m.group(2), m.group(3)
        if marks.startswith(','):
            return acc + note + marks[1:]
        if note.isupper():
            return acc + note.lower() + marks
        return acc + note + marks + "'"
    return re.sub(r"([_^=]?)([A-Ga-g])([,']*)", up, bar)

def length(bar):
    # eighth-note units of a bar; chords count once
    b = re.sub(r'\[[^\]]*\]', 'X', bar)
    b = re.sub(r"[_^=]?[A-Ga-gzX][,']*", 'N', b)
    total = 0
    for m in re.finditer(r'N(\d*)', b):
        total += int(m.group(1) or 1)
    return total

# Each voice: its place in the stereo field (CC10 pan), its room (CC91 reverb,
# CC93 chorus sends), its level (CC7), and its note velocities (%%MIDI beat:
# first note of a bar, other notes on a beat, notes between beats).
parts = [
 # id, name, program, part, pan, reverb, chorus, volume, velocities
 ('1', 'Vibraphone', 11, 'lead', 40, 72, 28, 110, (96, 86, 72)),
 ('2', 'Flute', 73, 'flute', 90, 64, 16, 98, (84, 76, 64)),
 ('3', 'Electric Piano', 4, 'keys', 80, 56, 56, 89, (70, 62, 48)),
 ('4', 'Warm Pad', 89, 'pad', 50, 84, 72, 85, (58, 50, 40)),
 ('5', 'Bass', 33, 'bass', 64, 18, 0, 98, (88, 78, 66)),
 ('6', 'Drums', None, 'drums', 64, 36, 0, 102, (90, 76, 60)),
]
# Dynamics: every section sits at its own level, building to the B sections and
# falling back in the outro to the intro's level, so the loop point has no jump.
# Inside a section each four-bar phrase rises to its third bar and relaxes on
# the fourth, and a section's second phrase lies a little above its first.
section_level = {'intro': -12, 'A1': -4, 'A2': 0, 'B1': 5, 'A3': -2, 'B2': 6, 'outro': -10}
phrase_shape = [0, 5, 9, 2]
outro_shape = [0, -2, -4, -6] # the last phrase fades toward the intro
second_phrase = 4
# Drums keep the time: half the swing of the other voices.
drum_scale = 0.5

def bar_velocities(base, section, bar, part):
    shape = outro_shape if section == 'outro' else phrase_shape
    delta = section_level[section] + shape[bar % 4] + (second_phrase if bar >= 4 else 0)
    if part == 'drums':
        delta = round(delta * drum_scale)
    return tuple(max(1, min(127, v + delta)) for v in base)

lines = ['X:1', 'T:Orb Vault', 'C:Orb Vault developers', 'M:4/4', 'L:1/8', 'Q:1/4=104', 'K:C',
         '% A calm, cheerful loop: intro 4 bars, A 8 (vibraphone), A 8 (with a flute',
         '% counter-melody), B 8 (flute), A 8, B 8 (vibraphone over the flute), outro 4',
         '% (the intro chords with a flute lead-in back to the start). 48 bars at 104',
         '% beats a minute, about 111 seconds. Every voice has the same number of bars,',
         '% so all tracks end together and the piece loops without a seam.',
         '% Written by art/tools/authoring/music.py: each voice has its pan, reverb,',
         '% chorus and level, and its velocities follow the phrases.']
nbars = None
for vid, vname, prog, part, pan, reverb, chorus, volume, base in parts:
    bars = []
    for sec in form:
        bs = bars_of(sec, part)
        assert len(bs) == len(sec[1]), (part, sec[0])
        for i, b in enumerate(bs):
            a, strong, weak = bar_velocities(base, sec[0], i, part)
            bars.append((f'[I:MIDI= beat {a} {strong} {weak} 1]', b))
    for i, (_, b) in enumerate(bars):
        assert length(b) == 8, (part, i, b, length(b))
    nbars = nbars or len(bars)
    assert len(bars) == nbars
    clef = ' clef=bass' if part == 'bass' else ''
    lines.append(f'V:{vid} name="{vname}"{clef}')
    if prog is None:
        lines.append('%%MIDI channel 10')
    else:
        lines.append(f'%%MIDI program {prog}')
    for controller, value in ((7, volume), (10, pan), (91, reverb), (93, chorus)):
        lines.append(f'%%MIDI control {controller} {value}')
    for i in range(0, len(bars), 4):
        lines.append(' | '.join(v + b for v, b in bars[i:i+4]) + ' |')
open(ART + '/music/music.abc','w').write('\n'.join(lines)+'\n')
print('bars', nbars)
