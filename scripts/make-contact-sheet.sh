#!/usr/bin/env bash
# Makes docs/resources.png, a contact sheet of every built picture, shown the
# way the game uses it: the bubble tinted in the twelve ball colours on the
# stage backgrounds, the dropper with queued bubbles and its counter, the
# buttons in their states with titles, the plate with a tutorial text, the bubble symbols on their
# colours and the plate of a lost level.
#
# Usage: scripts/make-contact-sheet.sh [RESOURCE_DIR] [OUTPUT.png]
# RESOURCE_DIR defaults to build/share/orbvault (build it first).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
R="${1:-$ROOT/build/share/orbvault}"
OUT="${2:-$ROOT/docs/resources.png}"
for f in bubble star backgrounds dispenser text_numbers; do
  [ -f "$R/$f.png" ] || { echo "missing $R/$f.png: build the resources first" >&2; exit 1; }
done
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

BG='#06071a'
LABEL_FONT=DejaVu-Sans
# The ball colours of the game, 1 to 12.
COLORS=(
  "0.65 0.09 0.09" "0.2 0.8 0.2" "0.08 0.1 0.85" "0.85 0.85 0.1"
  "0.62 0.32 0.72" "0.9 0.45 0.0" "0.1 0.6 1.0" "0.66 0.53 0.24"
  "0.8 0.8 0.8" "0.98 0.55 0.55" "0.4 0.2 0.1" "0.4 0.4 0.4")

# calc EXPR: floating-point arithmetic
calc() { awk "BEGIN { print $1 }"; }

# tint IN "r g b" OUT: multiplies the colour channels, as the game's texture modulation does
tint() {
  local r g b
  read -r r g b <<<"$2"
  convert "$1" -channel R -evaluate multiply "$r" -channel G -evaluate multiply "$g" \
    -channel B -evaluate multiply "$b" +channel "$3"
}

# section TITLE IMAGE OUT: puts a caption above an image
section() {
  convert "$2" -background "$BG" -gravity northwest -splice 0x30 \
    -font "$LABEL_FONT" -pointsize 18 -fill '#c9d0ff' -annotate +4+4 "$1" \
    -bordercolor "$BG" -border 14 +repage "$3"
}

# on_black IN OUT: flattens a picture with alpha over black, as the menus show it
on_black() { convert "$1" -background black -alpha remove -alpha off +repage "$2"; }

# --- 1. bubbles in every colour, plain and with a star, on each stage background
convert "$R/star.png" -resize 80% "$T/star.png"
row_plain=() row_star=()
for i in "${!COLORS[@]}"; do
  tint "$R/bubble.png" "${COLORS[$i]}" "$T/b$i.png"
  convert "$T/b$i.png" "$T/star.png" -gravity center -composite "$T/bs$i.png"
  row_plain+=("$T/b$i.png")
  row_star+=("$T/bs$i.png")
done
convert "${row_plain[@]}" -background none +append -resize 50% "$T/rowp.png"
convert "${row_star[@]}" -background none +append -resize 50% "$T/rows.png"
# Each tile shown at about the scale of the game at 1024 x 768 relative to the bubbles.
for s in 0 1 2 3; do
  convert "$R/backgrounds.png" -crop 256x256+$((s * 256))+0 +repage "$T/tile$s.png"
done
convert \( "$T/tile0.png" "$T/tile1.png" +append \) \( "$T/tile2.png" "$T/tile3.png" +append \) \
  -append -resize 768x "$T/tiles.png"
convert "$T/tiles.png" -crop 768x200+0+0 +repage \
  "$T/rowp.png" -gravity north -geometry +0+28 -composite \
  "$T/rows.png" -gravity north -geometry +0+108 -composite "$T/bubbles_top.png"
convert "$T/tiles.png" -crop 768x200+0+384 +repage \
  "$T/rows.png" -gravity north -geometry +0+28 -composite \
  "$T/rowp.png" -gravity north -geometry +0+108 -composite "$T/bubbles_bottom.png"
convert "$T/bubbles_top.png" "$T/bubbles_bottom.png" -append "$T/bubbles.png"
section "bubble x 12 colours, star at 0.8, on the four backgrounds" "$T/bubbles.png" "$T/s_bubbles.png"

# --- 2. the backgrounds repeated 2 x 2 (seams would show as lines)
for s in 0 1 2 3; do
  convert \( "$T/tile$s.png" "$T/tile$s.png" +append \) \( +clone \) -append -resize 50% "$T/rep$s.png"
done
convert "$T/rep0.png" "$T/rep1.png" "$T/rep2.png" "$T/rep3.png" -background "$BG" -splice 8x0 +append "$T/reps.png"
section "backgrounds: each tile repeated 2 x 2" "$T/reps.png" "$T/s_backgrounds.png"

# --- 3. the dropper as the level draws it, 3 pixels per 1/660 unit
K=3
X0=-125 X1=30 Y0=95 Y1=240
W=$(((X1 - X0) * K)) H=$(((Y1 - Y0) * K))
px() { calc "($1 - ($X0)) * $K"; }
py() { calc "($Y1 - ($1)) * $K"; }
convert -size ${W}x${H} tile:"$T/tile0.png" "$T/disp.png"
# the image's lower-left 0.99 x 0.99 covers the quad (-111.5, 103)-(16.5, 231)
side=$(calc "128 / 0.99 * $K")
top=$(py "$(calc "103 + 128 / 0.99")")
convert "$R/dispenser.png" -resize "$(printf %.0f "$side")x" "$T/dimg.png"
convert "$T/disp.png" "$T/dimg.png" -geometry "+$(printf %.0f "$(px -111.5)")+$(printf %.0f "$top")" -composite "$T/disp.png"
# the counter: "42" in grey 0.5, digit cells taken from the numbers at 5x size
convert "$R/text_numbers.png" -resize 1280x640 "$T/num5.png"
count=42
n=${#count}
dw=10.2937
x=$(calc "-35 - $n * $dw / 2")
for ((i = 0; i < n; i++)); do
  d=${count:$i:1}
  cx=$(((d % 5) * 183)) cy=$(((d / 5) * 320))
  convert "$T/num5.png" -crop 183x320+$cx+$cy +repage -resize "$(printf %.0f "$(calc "$dw * $K")")x$((18 * K))!" \
    -channel RGB -evaluate multiply 0.5 +channel "$T/dig.png"
  convert "$T/disp.png" "$T/dig.png" -geometry "+$(printf %.0f "$(px "$x")")+$(printf %.0f "$(py 192.5)")" -composite "$T/disp.png"
  x=$(calc "$x + $dw")
done
# five queued bubbles on the quarter circle of radius 95 round (0, 231)
convert "$R/bubble.png" -resize "$(printf %.0f "$(calc "26.4 * $K")")x" "$T/qb.png"
k=0
for pos in 1.0 0.78 0.56 0.34 0.12; do
  tint "$T/qb.png" "${COLORS[$(((k * 5 + 2) % 12))]}" "$T/q.png"
  bx=$(calc "-95 * cos($pos * 3.14159265 / 2) - 13.2")
  by=$(calc "231 - 95 * sin($pos * 3.14159265 / 2) + 13.2")
  convert "$T/disp.png" "$T/q.png" -geometry "+$(printf %.0f "$(px "$bx")")+$(printf %.0f "$(py "$by")")" -composite "$T/disp.png"
  k=$((k + 1))
done
# the top edge of the window (y = 0.3): everything above it is off screen
convert "$T/disp.png" -fill none -stroke '#ff5a5a' -strokewidth 1 \
  -draw "line 0,$(printf %.0f "$(py 198)") $W,$(printf %.0f "$(py 198)")" "$T/disp.png"
section "dispenser with five queued bubbles and the counter (red: top of the window)" "$T/disp.png" "$T/s_dispenser.png"

# --- 4. the world, the star and the raw bubble
convert "$R/center.png" -resize 200x "$T/c.png"
convert "$T/tile0.png" -resize 220x220 "$T/c.png" -gravity center -composite "$T/cbg.png"
convert "$T/tile2.png" -resize 220x220 "$R/star.png" -gravity center -composite "$T/sbg.png"
convert "$T/tile1.png" -resize 220x220 "$R/bubble.png" -gravity center -composite "$T/bbg.png"
convert "$T/cbg.png" "$T/sbg.png" "$T/bbg.png" -background "$BG" -splice 8x0 +append "$T/ccs.png"
section "center, star, bubble (untinted)" "$T/ccs.png" "$T/s_center.png"

# --- 5. the carousels: stages, levels with their label, arrows, and the text buttons
on_black "$R/stages.png" "$T/stages.png"
section "stages (tutorial, stages 1 to 4)" "$T/stages.png" "$T/s_stages.png"
# "Level 7" and "Level 10" over the level pictures, laid out as the level carousel does
convert "$R/text_numbers.png" -resize 1280x640 "$T/num5.png"
digit() { convert "$T/num5.png" -crop 183x320+$((($1 % 5) * 183))+$((($1 / 5) * 320)) +repage -resize "${2}x${3}!" "$4"; }
for s in 0 1 2 3; do
  convert "$R/levels.png" -crop 256x128+$((s * 256))+0 +repage "$T/lv.png"
  # P = 128 (half width), Q = 0.37 P, word 640:280, digits 36.6:64, gap dw / 2
  Q=47 lw=108 dw=27
  if [ $s -eq 3 ]; then digits="1 0"; nd=2; else digits="$((s * 3 + 1))"; nd=1; fi
  gw=$((lw + dw / 2 + nd * dw))
  x0=$(((256 - gw) / 2)) y0=$(((128 - Q) / 2))
  convert "$R/text_level.png" -resize "${lw}x${Q}!" "$T/word.png"
  convert "$T/lv.png" "$T/word.png" -geometry +$x0+$y0 -composite "$T/lv.png"
  x=$((x0 + lw + dw / 2))
  for d in $digits; do
    digit "$d" "$dw" "$Q" "$T/d.png"
    convert "$T/lv.png" "$T/d.png" -geometry +$x+$y0 -composite "$T/lv.png"
    x=$((x + dw))
  done
  on_black "$T/lv.png" "$T/lv$s.png"
done
convert "$T/lv0.png" "$T/lv1.png" "$T/lv2.png" "$T/lv3.png" +append "$T/levels.png"
section "levels with the level label (text_level + text_numbers) as the carousel prints it" "$T/levels.png" "$T/s_levels.png"

convert "$R/text_numbers.png" -background '#1b1f5e' -alpha remove -scale 200% "$T/num.png"
on_black "$R/text_level.png" "$T/tl.png"
convert "$T/tl.png" -resize x128 "$T/tl.png"
# grey 1, pressed 0.7 (shrunk by 1/50), disabled 0.4, as the selection screens draw them
on_black "$R/arrows.png" "$T/arrows.png"
convert "$T/arrows.png" \( "$T/arrows.png" -channel RGB -evaluate multiply 0.7 +channel \) \
  \( "$T/arrows.png" -channel RGB -evaluate multiply 0.4 +channel \) -background black -splice 8x0 +append "$T/arrows3.png"
convert "$T/num.png" "$T/tl.png" "$T/arrows3.png" -background "$BG" -gravity west -splice 16x0 -gravity center +append "$T/nla.png"
section "text_numbers (x2), text_level, arrows (normal, pressed, disabled)" "$T/nla.png" "$T/s_numbers.png"

# text buttons of the selection screens: the base at 256 x 64 with a black label
for label in Continue Abort; do
  convert "$R/button.png" -resize 256x64! -font "$LABEL_FONT" -pointsize 30 -fill black \
    -gravity center -annotate +0+0 "$label" "$T/tb_$label.png"
done
convert "$T/tb_Continue.png" \( "$T/tb_Abort.png" -channel RGB -evaluate multiply 0.7 +channel \) \
  \( "$T/tb_Continue.png" -channel RGB -evaluate multiply 0.4 +channel \) \
  -background black -splice 12x0 +append -background black -alpha remove "$T/tbs.png"
section "button with labels (normal, pressed, disabled)" "$T/tbs.png" "$T/s_button.png"

# --- 6. menu buttons at the height of a 768-pixel menu (38) and at 1080 (54)
menu_buttons() {
  local h=$1 out=$2 d pt row=()
  for state in normal selected focused; do
    if [ $state = selected ]; then d=$((12 * h / 100)); else d=$((10 * h / 100)); fi
    pt=$(calc "($h - 2 * $d) * 0.72")
    convert "$R/button_$state.png" -resize "x$h" -background black -alpha remove \
      -font "$LABEL_FONT" -pointsize "$pt" -fill black -gravity center -annotate +0+0 "Settings" "$T/mb_$state.png"
    row+=("$T/mb_$state.png")
  done
  convert "${row[@]}" -background black -splice 12x0 +append "$out"
}
menu_buttons 38 "$T/mb38.png"
menu_buttons 54 "$T/mb54.png"
convert "$T/mb38.png" "$T/mb54.png" -background black -splice 0x10 -append "$T/mbs.png"
section "button_normal, button_selected, button_focused with a title (heights 38 and 54)" "$T/mbs.png" "$T/s_menubuttons.png"

# --- 7. the tutorial plate with the longest text printed into its box
convert "$R/tutorial_plate.png" -font "$LABEL_FONT" -pointsize 15 -fill black \
  -size 416x160 -background none \( caption:"The Bubble Dropper can only generate a limited number of bubbles.\n\nThis indicator shows the number of bubbles remaining.\n\nPress Return to Continue." \) \
  -gravity northwest -geometry +48+48 -composite "$T/plate.png"
convert "$T/tile1.png" -resize 560x280! "$T/plate.png" -gravity center -composite "$T/plate_bg.png"
section "tutorial_plate with a text in its box" "$T/plate_bg.png" "$T/s_plate.png"

# --- 8. word and title art over black, the picture beside the menus
on_black "$R/text_completed.png" "$T/comp.png"
convert "$T/comp.png" -resize 547x "$T/comp.png"
for t in text_orbvault text_settings text_paused; do
  on_black "$R/$t.png" "$T/$t.png"
  convert "$T/$t.png" -resize 600x "$T/$t.png"
done
convert "$T/text_orbvault.png" "$T/text_settings.png" "$T/text_paused.png" "$T/comp.png" -background black -gravity center -append "$T/titles.png"
section "text_orbvault, text_settings, text_paused, text_completed" "$T/titles.png" "$T/s_titles.png"
on_black "$R/about.png" "$T/about.png"
convert "$T/about.png" -resize x560 "$T/about.png"
section "about" "$T/about.png" "$T/s_about.png"

# --- 9. the bubble symbols on their colours, and the plate of a lost level
row_symbols=()
for i in $(seq 0 11); do
  tint "$R/bubble.png" "${COLORS[$i]}" "$T/sym_bubble$i.png"
  convert "$R/bubble_symbols.png" -crop "64x64+$(( (i % 4) * 64 ))+$(( (i / 4) * 64 ))" +repage \
    -resize 86x86 "$T/sym$i.png"
  convert "$T/sym_bubble$i.png" "$T/sym$i.png" -gravity center -composite "$T/sym_on$i.png"
  row_symbols+=("$T/sym_on$i.png")
done
convert "${row_symbols[@]}" -background "$BG" +append -resize 50% "$T/symbols.png"
on_black "$R/text_out_of_bubbles.png" "$T/oob.png"
convert "$T/oob.png" -resize 600x "$T/oob.png"
convert "$T/symbols.png" "$T/oob.png" -background "$BG" -gravity center -splice 0x10 -append "$T/options.png"
section "bubble_symbols on colours 1 to 12, text_out_of_bubbles" "$T/options.png" "$T/s_options.png"

# --- assemble: two columns
convert "$T/s_bubbles.png" "$T/s_dispenser.png" "$T/s_center.png" "$T/s_plate.png" "$T/s_about.png" \
  -background "$BG" -gravity northwest -append "$T/col1.png"
convert "$T/s_backgrounds.png" "$T/s_stages.png" "$T/s_levels.png" "$T/s_numbers.png" "$T/s_button.png" \
  "$T/s_menubuttons.png" "$T/s_titles.png" "$T/s_options.png" -background "$BG" -gravity northwest -append "$T/col2.png"
mkdir -p "$(dirname "$OUT")"
convert "$T/col1.png" "$T/col2.png" -background "$BG" -gravity northwest +append \
  -bordercolor "$BG" -border 10 +repage -strip "$OUT"
echo "wrote $OUT"
