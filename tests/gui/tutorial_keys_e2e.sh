#!/usr/bin/env bash
# A new player with Drop bound to Left (the key swap gives turning left the space bar) finishes the
# tutorial in the real game by the keyboard alone, following its plates: Return past the plates that
# ask for it, Right to aim, Left to drop, the space bar and Right to aim at the bubbles to burst.
# Usage: tutorial_keys_e2e.sh <orbvault executable>. Needs Xvfb, xdotool and ImageMagick; the game
# runs on a private 1024 x 768 X server of its own, so the screen positions below hold.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/xvfb.sh"
source "$here/../support/e2e.sh"
source "$here/../support/tutorial_screen.sh"
game="$1"
work="$(mktemp -d /tmp/orbvault-tutorial-e2e-XXXXXX)"
home="$work/home"
settings="$home/.config/net.amberlantern.OrbVault.conf"
pid=""
step="start"
begin() {
    step="$1"
    echo "[$SECONDS s] $step"
}

xvfb=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

fail() {
    echo "FAILED at step '$step': $*" >&2
    import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2
    [ -f "$work/game.log" ] && sed 's/^/game: /' "$work/game.log" >&2
    exit 1
}

key() { xdotool key --delay 80 "$@"; }
focus_frame() { focus "$(frame_window)"; }
focus_dialog() { focus "$(dialog_window)"; }
# first_key FOCUS KEY CHECK...: the first key a window gets, sent again while what it should do has
# not happened: a loaded machine can lose a key sent the moment the window is up.
first_key() {
    local focus_it="$1" k="$2"
    shift 2
    for _ in 1 2 3; do
        $focus_it
        key "$k"
        wait_for 5 "$@" && return 0
    done
    return 1
}
# Key codes as the settings file stores them (the toolkit's WXK_ codes).
readonly kSpace=32 kLeft=314 kRight=316
# Turns the dropper by an amount in mouse pixels (1000 a second of a turn key) by holding the right
# key or the space bar, now the key that turns left. A hold shorter than a frame or two may fall
# between the game's frames and turn nothing, so none is shorter than that.
turn_by_keys() {
    local amount=$1 turn_key=Right
    if [ "$amount" -lt 0 ]; then
        turn_key=space
        amount=$((-amount))
    fi
    [ "$amount" -lt 50 ] && amount=50
    xdotool keydown "$turn_key"
    sleep "$(awk -v a="$amount" 'BEGIN { printf "%.3f", a / 1000 }')"
    xdotool keyup "$turn_key"
    sleep 0.1
}

command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v xdotool >/dev/null || fail "xdotool is missing"
command -v import >/dev/null || fail "ImageMagick is missing"
command -v xwd >/dev/null || fail "xwd (x11-apps) is missing"
[ -x "$game" ] || fail "no game at $game"

xvfb_start 1024x768 || fail "could not start an X server"
xvfb="$XVFB_PID"
export DISPLAY="$XVFB_DISPLAY"

# Agreed, never played: the tutorial stands in front of the stage screen. Drop on Left and turning
# left on the space bar, as the settings menu leaves them after Left is given to Drop.
mkdir -p "$home/.config" "$home/run"
chmod 700 "$home/run"
printf '[Registration]\nEulaVersion=1\n[Control]\nFire=%s\nLeft=%s\nRight=%s\n' $kLeft $kSpace $kRight >"$settings"

begin "main menu"
LANG=C LANGUAGE="" LC_ALL="" LC_MESSAGES="" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=none \
    GDK_BACKEND=x11 "$game" >"$work/game.log" 2>&1 &
pid=$!
wait_for 30 have_dialog || fail "no main menu"
first_key focus_dialog Return no_dialog || fail "the main menu did not close" # Play has the focus

begin "stage screen"
wait_for 10 screen_lit || fail "no stage screen"
# The tutorial stands in front on a first run.
first_key focus_frame Return plate_shown || fail "no tutorial plate"

begin "welcome and dropper plates"
for plate in welcome dropper; do
    shown="$(plate_now)"
    key Return
    wait_plate_change 5 "$shown" || fail "Return did not move past the $plate plate"
done

begin "aim with Right"
shown="$(plate_now)"
# Held until the dropper passes through the aim, about 1.3 s away.
xdotool keydown Right
wait_plate_change 6 "$shown"
xdotool keyup Right
[ "$(plate_now)" != "$shown" ] || fail "turning right never reached the aim"

begin "drop with Left"
shown="$(plate_now)"
for _ in $(seq 1 5); do
    key Left
    wait_plate_change 3 "$shown" && break
done
[ "$(plate_now)" != "$shown" ] || fail "Left, bound to Drop, did not drop a bubble"

begin "burst the blue bubble"
burst_marked_bubble "$(plate_now)" Left turn_by_keys || fail "the blue bubble never burst"
begin "free the star"
burst_marked_bubble "$(plate_now)" Left turn_by_keys || fail "the star was never freed"

begin "counter and last plates"
shown="$(plate_settled)"
key Return
wait_plate_change 5 "$shown" || fail "Return did not move past the counter plate"
last="$(screen_digest)"
key Return

begin "stage 1 after the tutorial"
wait_screen_change 10 "$last" || fail "the tutorial did not end"
plate_shown && fail "the tutorial's plate is still up"
# The tutorial counts as run once it has been finished, and the keys are as they were.
focus_frame
key Escape
wait_for 15 have_dialog || fail "the main menu did not come back"
focus_dialog
key Escape
wait_game_exit 20 || fail "the game did not end"
[ "$rc" -eq 0 ] || fail "the game ended with status $rc"
grep -q '^TutorialRun=1' "$settings" || fail "the tutorial was not counted as run"
grep -q "^Fire=$kLeft" "$settings" || fail "the drop key changed"
echo "tutorial by keys alone: passed"
rm -rf "$work"
