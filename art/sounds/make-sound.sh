#!/bin/sh
# Synthesizes one sound effect with sox: make-sound.sh NAME OUTPUT.wav
# Every effect is 44100 Hz mono 16-bit PCM. Each recipe leaves its mix in
# $tmp/r.wav; the last step sets its peak and fades both ends to zero, after
# every filter, so no effect starts or stops on a step.
# The peaks even out the effects' loudness (judged by the A-weighted RMS of the
# loudest 50 ms; the low thud is left a little under the rest) and leave
# headroom: the four started at once, or a buffer or more apart, still peak at
# or under -1 dBFS, since the mixer passes sums beyond full scale as they are.
# art/README.md lists the targets and the measured figures.
set -eu
name="$1"
out="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt="-r 44100 -c 1 -b 16 -e signed-integer"
sx() { sox -R -D "$@"; }

case "$name" in
bounce)
  # a soft rubbery thud: a falling low tone with its octave and fifth, a muffled tap; pitched high enough
  # that a laptop's small speakers still carry most of it
  sx -n $fmt "$tmp/a.wav" synth 0.20 sine 280-110 fade q 0.003 0.20 0.18
  sx -n $fmt "$tmp/b.wav" synth 0.12 sine 560-220 fade q 0.002 0.12 0.11 gain -3
  sx -n $fmt "$tmp/d.wav" synth 0.08 sine 840-330 fade q 0.002 0.08 0.075 gain -8
  sx -n $fmt "$tmp/c.wav" synth 0.04 pinknoise gain -6 fade q 0.001 0.04 0.035 lowpass 2500
  sx -m "$tmp/a.wav" "$tmp/b.wav" "$tmp/d.wav" "$tmp/c.wav" $fmt "$tmp/m.wav"
  sx "$tmp/m.wav" $fmt "$tmp/r.wav" highpass 50
  peak=-9.5
  ;;
fire)
  # the release: a quick rising glassy chirp over a short breath of air
  sx -n $fmt "$tmp/a.wav" synth 0.16 sine 380-1100 fade q 0.004 0.16 0.12
  sx -n $fmt "$tmp/b.wav" synth 0.16 triangle 760-2200 fade q 0.004 0.16 0.12 gain -14
  sx -n $fmt "$tmp/c.wav" synth 0.20 pinknoise gain -12 fade q 0.02 0.20 0.17 bandpass 2500 1.2q
  sx -m "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" $fmt "$tmp/m.wav"
  sx "$tmp/m.wav" $fmt "$tmp/r.wav" pad 0 0.04 reverb 20 50 30
  peak=-13.5
  ;;
pop)
  # a bubble bursting: a bright click dropping fast in pitch, a tiny splash; pitched above the music's
  # main band, where it leaves room, so a burst is heard however busy the music is
  sx -n $fmt "$tmp/a.wav" synth 0.07 sine 3000-1700 fade q 0.001 0.07 0.06
  sx -n $fmt "$tmp/b.wav" synth 0.05 sine 4600-2600 fade q 0.001 0.05 0.045 gain -8
  sx -n $fmt "$tmp/c.wav" synth 0.03 whitenoise gain -14 fade q 0.0005 0.03 0.028 highpass 3000
  sx -m "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" $fmt "$tmp/m.wav"
  sx "$tmp/m.wav" $fmt "$tmp/r.wav" pad 0 0.08 reverb 15 50 20
  peak=-12.5
  ;;
star)
  # a sparkle: a quick rising arpeggio of bells (G6 C7 E7 G7) with a shimmer
  i=0
  for note in 1568:0 2093:0.045 2637:0.090 3136:0.135; do
    sx -n $fmt "$tmp/n$i.wav" synth 0.30 sine "${note%:*}" fade l 0.002 0.30 0.29 gain -6 pad "${note#*:}" 0
    i=$((i + 1))
  done
  sx -n $fmt "$tmp/s.wav" synth 0.40 whitenoise gain -26 fade q 0.05 0.40 0.3 highpass 7000
  sx -m "$tmp/n0.wav" "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/s.wav" $fmt "$tmp/m.wav"
  sx "$tmp/m.wav" $fmt "$tmp/t.wav" pad 0 0.06 reverb 30 50 40
  sx "$tmp/t.wav" $fmt "$tmp/r.wav" fade q 0 0.46 0.12
  peak=-11.5
  ;;
*)
  echo "unknown sound: $name" >&2
  exit 1
  ;;
esac
# Half a millisecond in keeps every attack; the tails are at -45 dBFS or under
# when the 15 ms fade-out takes them to zero.
sx "$tmp/r.wav" $fmt "$out" gain -n "$peak" fade h 0.0005 -0 0.015
