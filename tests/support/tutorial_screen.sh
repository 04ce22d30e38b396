# What the end-to-end scripts read of the tutorial on a 1024 x 768 screen: its plate, its cyan
# marks and the dropper's nozzle. Sourced after e2e.sh, not run; uses its `grab` and `wait_for`.

# Cyan marks of the tutorial: "x y" of the centre of their bounding box, nothing if there are none.
marks_centre() {
    convert "xwd:$work/now.xwd" -fuzz 12% -fill black +opaque '#00ffff' -fill white -opaque '#00ffff' \
        -format '%@' info: 2>/dev/null | awk -F'[x+]' '$1 > 4 && $1 < 300 { printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2 }'
}
# A digest of the tutorial's plate, to see its text change.
plate_digest() {
    convert "xwd:$work/now.xwd" -crop 260x100+575+258 -colorspace gray -threshold 50% -format '%#' info: 2>/dev/null
}
plate_now() {
    grab
    plate_digest
}
# True when the plate shows another text than the digest given, steadily: a freed star flying over
# it changes one reading but not two in a row.
plate_changed() {
    local a
    a="$(plate_now)"
    [ "$a" = "$1" ] && return 1
    sleep 0.3
    [ "$(plate_now)" = "$a" ]
}
wait_plate_change() { wait_for "$1" plate_changed "$2"; } # seconds, old digest
# The plate's digest once its text has settled (two readings alike).
plate_settled() {
    local a b
    a="$(plate_now)"
    for _ in $(seq 1 20); do
        sleep 0.2
        b="$(plate_now)"
        [ "$b" = "$a" ] && break
        a="$b"
    done
    echo "$a"
}
# The tutorial's plate is up: its text area is mostly white.
plate_shown() {
    grab
    [ "$(convert "xwd:$work/now.xwd" -crop 260x100+575+258 -colorspace gray -format '%[fx:mean>0.6]' info: 2>/dev/null)" = 1 ]
}

# The dropper's nozzle, where the next bubble waits: the game takes a drop only once that bubble
# has come down the tube all the way. Empty, its inside is one flat colour; a bubble is shaded.
nozzle="56x56+484+92"
nozzle_inside="30x30+497+105"
keep_grab() { cp "$work/now.xwd" "$work/$1.xwd"; }
# Pixels of the nozzle that differ between the grab kept under that name and the last one.
nozzle_moved() { compare -metric AE -fuzz 10% "xwd:$work/$1.xwd[$nozzle]" "xwd:$work/now.xwd[$nozzle]" null: 2>&1; }
nozzle_loaded() {
    [ "$(convert "xwd:$work/now.xwd" -crop "$nozzle_inside" -colorspace gray -format '%[fx:standard_deviation>0.003]' info: 2>/dev/null)" = 1 ]
}
# The bubble that was in the nozzle when the grab of that name was kept has left.
nozzle_left() {
    grab
    [ "$(nozzle_moved "$1")" -gt 600 ]
}
# A bubble waits in the nozzle, no longer moving. Readings are spaced out, as each stalls the game.
nozzle_ready() {
    grab
    nozzle_loaded || return 1
    keep_grab ready
    sleep 0.25
    grab
    [ "$(nozzle_moved ready)" -lt 60 ]
}
# drop_bubble KEY: drops a bubble with that key and waits until the next one is ready; fails when
# none leaves or none comes after.
drop_bubble() {
    grab
    keep_grab loaded
    xdotool key "$1"
    wait_for 5 nozzle_left loaded || return 1
    wait_for 5 nozzle_ready
}

# burst_marked_bubble PLATE DROP_KEY TURN: drops bubbles at and beside the marked bubble until the
# plate (its digest given) moves on. TURN is a command that turns the dropper by an amount in mouse
# pixels (the turn keys turn 1000 a second); the dropper turns until the mark stands at the next
# offset from the dropper's column (x = 512): straight on first (the bubble settles beside the
# mark), then into the pockets to either side. The gain (mark pixels per unit turned) is measured
# as the mark moves.
burst_marked_bubble() {
    local plate="$1" drop_key="$2" turn="$3"
    local offsets=(40 40 40 -40 -40 -40)
    # About 0.07 mark pixels the other way for each unit, for a mark near the world.
    local drops=0 gain=-0.07 last_x="" last_move=0
    local deadline=$((SECONDS + 240))
    while [ $SECONDS -lt $deadline ]; do
        grab
        if [ "$(plate_digest)" != "$plate" ]; then
            plate_changed "$plate" && return 0
            continue
        fi
        local c
        c="$(marks_centre)"
        if [ -z "$c" ]; then
            # The mark has turned out of sight below the screen: turn on until it comes back.
            $turn 400
            last_x=""
            continue
        fi
        local x=${c%% *} y=${c##* }
        # Marks in the disc ring a bubble; the counter's plate points up at the counter instead: the
        # star came free with the blue burst and the tutorial has moved on past both.
        [ "$y" -lt 300 ] && return 0
        if [ -n "$last_x" ] && [ "$last_move" -ne 0 ]; then
            local moved=$((x - last_x))
            if [ ${moved#-} -ge 4 ]; then
                gain="$(awk -v m=$moved -v d=$last_move -v g=$gain 'BEGIN { n = m / d; print (n * g > 0) ? n : g }')"
            fi
        fi
        local err=$((x - 512 - ${offsets[$((drops % ${#offsets[@]}))]}))
        if [ ${err#-} -le 2 ]; then
            drop_bubble "$drop_key" && drops=$((drops + 1))
            last_x=""
            last_move=0
            continue
        fi
        local move
        move="$(awk -v e=$err -v g=$gain 'BEGIN { m = -e / g; if (m > 1200) m = 1200; if (m < -1200) m = -1200;
                m = (m < 0) ? int(m - 0.5) : int(m + 0.5); if (m == 0) m = (e * g > 0) ? -1 : 1; print m }')"
        last_x=$x
        last_move=$move
        $turn "$move"
    done
    return 1
}
