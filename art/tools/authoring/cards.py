# Authoring helper: writes stages.svg and levels.svg (the committed sources).
# Run from anywhere with python3; the build itself only reads the files it writes.
import os
ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
import math
themes = [
 # name, sky top, sky bottom, planet light, planet mid, planet dark, accent
 ("Tutorial", "#4a66e0", "#1a1a5a", "#ffffff", "#9fdcff", "#2a4ad0", "#7fe8ff"),
 ("Stage 1", "#2346b0", "#0a1033", "#bfe4ff", "#3a7ce0", "#16287a", "#6fd0ff"),
 ("Stage 2", "#5a2aa8", "#140b33", "#f0d0ff", "#9a4ad8", "#3a1478", "#e09cff"),
 ("Stage 3", "#137080", "#061a2a", "#c8fff0", "#2ab09a", "#0a4a5a", "#7fffe0"),
 ("Stage 4", "#8a2a7a", "#150a2c", "#ffd0e6", "#e05a9a", "#5a1448", "#ff9ad0"),
]
ball_cols = ["#e04040","#40c040","#3050f0","#e8d020","#a060c8","#f08020","#30a0ff"]
def defs_theme(i, t):
    name, top, bot, pl, pm, pd, acc = t
    return f'''    <linearGradient id="sky{i}" x1="0" y1="0" x2="0.3" y2="1">
      <stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bot}"/>
    </linearGradient>
    <radialGradient id="planet{i}" cx="0.36" cy="0.32" r="0.75">
      <stop offset="0" stop-color="{pl}"/><stop offset="0.45" stop-color="{pm}"/><stop offset="1" stop-color="{pd}"/>
    </radialGradient>
    <radialGradient id="haze{i}" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="{acc}" stop-opacity="0.45"/><stop offset="1" stop-color="{acc}" stop-opacity="0"/>
    </radialGradient>'''
common_defs = '''    <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0.1" stop-color="#fffbe6"/><stop offset="0.5" stop-color="#ffd65a"/><stop offset="0.9" stop-color="#f59a1c"/>
    </linearGradient>
    <linearGradient id="rimGold" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fff0b0"/><stop offset="0.5" stop-color="#f2b441"/><stop offset="1" stop-color="#a4600c"/>
    </linearGradient>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
    <radialGradient id="ball" cx="0.38" cy="0.32" r="0.7">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/><stop offset="0.45" stop-color="#ffffff" stop-opacity="0.15"/><stop offset="1" stop-color="#000000" stop-opacity="0.35"/>
    </radialGradient>
    <radialGradient id="starGlow" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#fff6c8" stop-opacity="0.9"/><stop offset="1" stop-color="#fff6c8" stop-opacity="0"/>
    </radialGradient>'''
def star_path(cx, cy, R, r):
    pts=[]
    for k in range(10):
        a = -math.pi/2 + k*math.pi/5
        rr = R if k%2==0 else r
        pts.append(f"{cx+rr*math.cos(a):.1f} {cy+rr*math.sin(a):.1f}")
    return "M " + " L ".join(pts) + " Z"
def bubble(cx, cy, r, col):
    return (f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r}" fill="{col}"/>'
            f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r}" fill="url(#ball)"/>')
def sky_stars(ox, seed, w, h, n):
    import random
    rnd = random.Random(seed)
    s=[]
    for _ in range(n):
        s.append(f'<circle cx="{ox+rnd.uniform(8,w-8):.1f}" cy="{rnd.uniform(8,h-8):.1f}" r="{rnd.uniform(0.6,1.5):.1f}" fill="#ffffff" fill-opacity="{rnd.uniform(0.4,0.9):.2f}"/>')
    return "".join(s)
def planet(i, cx, cy, r, ring):
    out=[f'<circle cx="{cx}" cy="{cy}" r="{r*1.6}" fill="url(#haze{i})"/>']
    if ring:
        out.append(f'<ellipse cx="{cx}" cy="{cy}" rx="{r*1.65}" ry="{r*0.42}" transform="rotate(-18 {cx} {cy})" fill="none" stroke="#fff0c0" stroke-opacity="0.55" stroke-width="{r*0.16:.1f}"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#planet{i})"/>')
    out.append(f'<ellipse cx="{cx-r*0.32:.1f}" cy="{cy-r*0.45:.1f}" rx="{r*0.45:.1f}" ry="{r*0.22:.1f}" transform="rotate(-30 {cx-r*0.32:.1f} {cy-r*0.45:.1f})" fill="#ffffff" fill-opacity="0.45"/>')
    if ring:
        # front half of the ring over the planet
        out.append(f'<path d="M {cx-r*1.57:.1f} {cy+r*0.38:.1f} A {r*1.65:.1f} {r*0.42:.1f} -18 0 0 {cx+r*1.57:.1f} {cy-r*0.64:.1f}" transform="rotate(0)" fill="none" stroke="#fff0c0" stroke-opacity="0.8" stroke-width="{r*0.16:.1f}"/>')
    return "".join(out)

# ---- stages: five 256 x 128 cards
out=['<?xml version="1.0" encoding="UTF-8"?>',
'<!-- Five 256 x 128 cards for the stage carousel: the tutorial, then stages 1 to 4.',
'     Locked stages are greyed by the game, so the cards read by shape and light',
'     as well as by colour. -->',
'<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="128" viewBox="0 0 1280 128">','  <defs>',common_defs]
for i,t in enumerate(themes): out.append(defs_theme(i,t))
out.append('  </defs>')
for i,t in enumerate(themes):
    ox=i*256
    name=t[0]
    out.append(f'  <g>')
    out.append(f'    <clipPath id="card{i}"><rect x="{ox+5}" y="5" width="246" height="118" rx="20"/></clipPath>')
    out.append(f'    <rect x="{ox+5}" y="5" width="246" height="118" rx="20" fill="url(#sky{i})"/>')
    out.append(f'    <g clip-path="url(#card{i})">{sky_stars(ox, 10+i, 256, 128, 18)}')
    if i==0:
        # a little dropper above the world dropping a bubble onto its disc
        out.append(f'<circle cx="{ox+60}" cy="64" r="56" fill="url(#haze0)"/>')
        out.append(f'<path d="M {ox+20} 0 A 40 40 0 0 0 {ox+60} 40 L {ox+72} 40 L {ox+72} 0 Z" fill="#23256a"/>')
        out.append(f'<path d="M {ox+20} 0 A 40 40 0 0 0 {ox+60} 40" fill="none" stroke="#c3ceff" stroke-width="14"/>')
        out.append(f'<path d="M {ox+20} 0 A 40 40 0 0 0 {ox+60} 40" fill="none" stroke="#0a0d2c" stroke-width="10.5"/>')
        out.append(bubble(ox+22.5, 13, 4.6, "#e04040") + bubble(ox+33, 28, 4.6, "#40c040"))
        out.append(f'<path d="M {ox+55} 47 L {ox+65} 47 L {ox+67} 53 L {ox+53} 53 Z" fill="#6a70d8"/>')
        out.append(f'<circle cx="{ox+60}" cy="40" r="7" fill="#0a0d2c" stroke="url(#rimGold)" stroke-width="2"/>')
        out.append(bubble(ox+60, 40, 4.6, "#3050f0"))
        out.append(f'<path d="M {ox+60} 58 L {ox+60} 66" stroke="#7fe8ff" stroke-width="3" stroke-linecap="round" stroke-opacity="0.7"/>')
        out.append(bubble(ox+60, 76, 6.5, "#30a0ff"))
        out.append(f'<circle cx="{ox+60}" cy="150" r="42" fill="url(#planet0)"/>')
        for (bx,by,c) in [(36,104,"#e04040"),(49,97,"#40c040"),(62,95,"#e8d020"),(75,97,"#a060c8"),(88,104,"#f08020"),(55,86,"#3050f0")]:
            out.append(bubble(ox+bx, by, 6.5, c))
        out.append(f'<path d="{star_path(ox+62, 95, 4.6, 2)}" fill="url(#gold)" stroke="#7a3300" stroke-width="0.8"/>')
    else:
        out.append(planet(i, ox+58, 64, 25, i in (2,4)))
        # a few bubbles circling the planet, one holding a star
        for k in range(5):
            a = math.radians(150 + k*40 + i*9)
            bx = ox+58 + 40*math.cos(a); by = 64 + 38*math.sin(a)
            out.append(bubble(bx, by, 8, ball_cols[(k+i*2)%7]))
        a = math.radians(150 + 2*40 + i*9); bx = ox+58 + 40*math.cos(a); by = 64 + 38*math.sin(a)
        out.append(f'<path d="{star_path(bx, by, 6.5, 2.8)}" fill="url(#gold)" stroke="#7a3300" stroke-width="1"/>')
    out.append(f'<rect x="{ox+5}" y="5" width="246" height="50" fill="url(#gloss)" fill-opacity="0.5"/>')
    out.append('</g>')
    out.append(f'    <rect x="{ox+5}" y="5" width="246" height="118" rx="20" fill="none" stroke="#c9d0ff" stroke-width="4"/>')
    out.append(f'    <rect x="{ox+9}" y="9" width="238" height="110" rx="16" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="1.5"/>')
    fs = 30 if i==0 else 33
    out.append(f'    <text x="{ox+176}" y="{64+fs*0.39:.0f}" text-anchor="middle" font-family="Comfortaa" font-weight="700" font-size="{fs}" fill="url(#gold)" stroke="#2a0f5c" stroke-width="6" stroke-linejoin="round" paint-order="stroke">{name}</text>')
    out.append('  </g>')
out.append('</svg>')
open(ART + '/pictures/stages.svg','w').write("\n".join(out)+"\n")

# ---- levels: four elliptical portals; the won-level screen bounces bubbles off this outline
out=['<?xml version="1.0" encoding="UTF-8"?>',
'<!-- One 256 x 128 picture per stage for the level carousel and the level-won',
'     screen: an oval window on the stage\'s sky. The oval follows the pegs the',
'     falling bubbles bounce off on the level-won screen, and its middle is kept',
'     dark for the "Level" label printed over it. -->',
'<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="128" viewBox="0 0 1024 128">','  <defs>',common_defs]
for i,t in enumerate(themes[1:],1): out.append(defs_theme(i,t))
out.append('''    <radialGradient id="calm" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#050818" stop-opacity="0.65"/><stop offset="0.7" stop-color="#050818" stop-opacity="0.3"/><stop offset="1" stop-color="#050818" stop-opacity="0"/>
    </radialGradient>''')
out.append('  </defs>')
for i in range(1,5):
    ox=(i-1)*256; cx=ox+128
    out.append('  <g>')
    out.append(f'    <clipPath id="oval{i}"><ellipse cx="{cx}" cy="64" rx="122" ry="49"/></clipPath>')
    out.append(f'    <ellipse cx="{cx}" cy="64" rx="122" ry="49" fill="url(#sky{i})"/>')
    out.append(f'    <g clip-path="url(#oval{i})">{sky_stars(ox, 30+i, 256, 128, 22)}')
    # The label "Level n" covers the middle band (x 40..215, y 40..88): the
    # planet sits at the left end, a cluster of bubbles at the right end, and
    # small sparkles run along the rim above and below the band.
    out.append(planet(i, ox+33, 64, 19, i in (2,4)))
    for k,(bx,by) in enumerate([(222,56),(236,66),(221,72),(232,50),(244,58)]):
        out.append(bubble(ox+bx, by, 6.5, ball_cols[(k+i)%7]))
    out.append(f'<path d="{star_path(ox+221, 72, 5, 2.2)}" fill="url(#gold)" stroke="#7a3300" stroke-width="0.8"/>')
    for (sx,sy,sr) in [(70,26,3.2),(128,20,2.4),(186,27,3.0),(96,104,2.6),(160,106,3.2)]:
        out.append(f'<path d="{star_path(ox+sx, sy, sr, sr*0.45)}" fill="#fff2b0" fill-opacity="0.85"/>')
    out.append(f'<ellipse cx="{cx}" cy="66" rx="78" ry="30" fill="url(#calm)"/>')
    out.append(f'<ellipse cx="{cx}" cy="34" rx="100" ry="22" fill="url(#gloss)" fill-opacity="0.55"/>')
    out.append('</g>')
    out.append(f'    <ellipse cx="{cx}" cy="64" rx="122" ry="49" fill="none" stroke="url(#rimGold)" stroke-width="4.5"/>')
    out.append(f'    <ellipse cx="{cx}" cy="64" rx="117.5" ry="44.5" fill="none" stroke="#ffffff" stroke-opacity="0.3" stroke-width="1.5"/>')
    out.append('  </g>')
out.append('</svg>')
open(ART + '/pictures/levels.svg','w').write("\n".join(out)+"\n")
