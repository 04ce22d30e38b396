#!/usr/bin/env bash
# Plays the real game with scripted keys on an X display, from a first run with a fresh home to a
# second run that must start from what the first one stored:
#   first run:  agreement, main menu, Play, the tutorial to its end, stage 1, level 1 played and
#               abandoned from the pause menu, back to the main menu, settings changed, quit;
#   second run: straight to the main menu, the stored choices are shown, Play resumes at stage 1.
# Usage: session_e2e.sh <orbvault executable>. Needs Xvfb, xdotool and ImageMagick. The game runs
# on a private 1024 x 768 X server of its own, so the keys never reach anyone's desktop and the
# screen positions below hold.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/xvfb.sh"
source "$here/../support/e2e.sh"
source "$here/../support/tutorial_screen.sh"
game="$1"
work="$(mktemp -d /tmp/orbvault-e2e-XXXXXX)"
home="$work/home"
mkdir -p "$home"
settings="$home/.config/net.amberlantern.OrbVault.conf"
pid=""
step="start"
# Names the step that follows, for the failure message and the log of how long each took.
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
    [ -f "$settings" ] && { echo "settings file:" >&2; cat "$settings" >&2; }
    exit 1
}

key() { xdotool key --delay 80 "$@"; }
focus_dialog() { focus "$(dialog_window)"; }
focus_frame() { focus "$(frame_window)"; }
setting() { # group key
    awk -v g="[$1]" -v k="$2=" '/^\[/ { in_group = ($0 == g); next }
        in_group && index($0, k) == 1 { print substr($0, length(k) + 1); exit }' "$settings" 2>/dev/null
}
expect_setting() { # group key value
    local v
    v="$(setting "$1" "$2")"
    [ "$v" = "$3" ] || fail "$1/$2 is '$v', expected '$3'"
}
start_game() {
    HOME="$home" XDG_CONFIG_HOME="" XDG_DATA_HOME="" "$game" >"$work/game.log" 2>&1 &
    pid=$!
}
wait_exit() {
    wait_game_exit 20 || fail "the game did not end"
    [ $rc -eq 0 ] || fail "the game ended with status $rc"
}

setting_is() { [ "$(setting "$1" "$2")" = "$3" ]; }
# The game's screen as it was read before (a digest), steadily: the same screen is back.
screen_is() { [ "$(screen_digest)" = "$1" ] && sleep 0.3 && [ "$(screen_digest)" = "$1" ]; }
pointer_at_centre() { [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:512 y:384" ]; }
# Turns the dropper by a mouse motion of DX pixels. The tutorial holds the cursor at the canvas's
# centre and reads how far it was pushed from there each frame, putting it back: one move is one
# exact motion, read once the cursor is back.
turn_by_mouse() {
    local left=$1 chunk
    while [ "$left" -ne 0 ]; do
        chunk=$left
        [ $chunk -gt 400 ] && chunk=400
        [ $chunk -lt -400 ] && chunk=-400
        xdotool mousemove $((512 + chunk)) 384
        wait_for 5 pointer_at_centre || fail "the game did not read the mouse"
        left=$((left - chunk))
    done
}
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v xdotool >/dev/null || fail "xdotool is missing"
command -v import >/dev/null || fail "ImageMagick is missing"
command -v xwd >/dev/null || fail "xwd (x11-apps) is missing"
[ -x "$game" ] || fail "no game at $game"

xvfb_start 1024x768 || fail "could not start an X server"
xvfb="$XVFB_PID"
export DISPLAY="$XVFB_DISPLAY"
export LIBGL_ALWAYS_SOFTWARE=1

# ---- First run ----
begin "agreement"
start_game
wait_for 30 has_window_named "License Agreement" || fail "no agreement dialog"
focus "$(window_named "License Agreement")"
key alt+a
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^License Agreement$' >/dev/null" || fail "agreement still up"
# The dialog is gone a moment before the acceptance is saved.
wait_for 10 setting_is Registration EulaVersion 1 || expect_setting Registration EulaVersion 1

begin "main menu"
wait_for 30 have_dialog || fail "no main menu"
focus_dialog
key Return # Play has the focus

begin "stage screen"
wait_for 15 no_dialog || fail "the main menu did not close"
wait_for 10 screen_lit || fail "no stage screen"
focus_frame
key Return # the tutorial stands in front on a first run

begin "tutorial 1-2"
wait_for 10 plate_shown || fail "no tutorial plate"
plate="$(plate_now)"
key Return
wait_plate_change 5 "$plate" || fail "Return did not move past the welcome plate"
plate="$(plate_now)"
key Return
wait_plate_change 5 "$plate" || fail "Return did not move past the dropper plate"

begin "tutorial 3 (aim)"
plate="$(plate_now)"
# Held until it passes through the aim, which takes about 1.3 s.
xdotool keydown Right
wait_plate_change 6 "$plate"
xdotool keyup Right
[ "$(plate_now)" != "$plate" ] || fail "turning right never reached the aim"

begin "tutorial 4 (drop)"
plate="$(plate_now)"
for _ in $(seq 1 5); do
    key space
    wait_plate_change 3 "$plate" && break
done
[ "$(plate_now)" != "$plate" ] || fail "dropping a bubble did not move on"

begin "tutorial 5 (blue bubble)"
t0=$SECONDS
burst_marked_bubble "$(plate_now)" space turn_by_mouse || fail "the blue bubble never burst"
begin "tutorial 6 (star)"
burst_marked_bubble "$(plate_now)" space turn_by_mouse || fail "the star was never freed"

begin "tutorial 7-8"
echo "bursting took $((SECONDS - t0)) s"
plate="$(plate_settled)"
key Return
wait_plate_change 5 "$plate" || fail "Return did not move past the counter plate"
shown="$(screen_digest)"
key Return

begin "stage 1"
wait_screen_change 10 "$shown" || fail "the tutorial did not end"
focus_frame
shown="$(screen_digest)"
key Return # stage 1 stands in front after the tutorial

begin "level 1"
wait_screen_change 10 "$shown" || fail "no level screen"
level_screen="$(screen_digest)"
key Return # level 1 stands in front
wait_screen_differs 10 "$level_screen" || fail "the level did not start"
focus_frame
# Turning right for a moment, as a player holds the key.
xdotool keydown Right
sleep 0.4
xdotool keyup Right
drop_bubble space || fail "no bubble left the dropper"
key Escape
wait_for 10 have_dialog || fail "Escape in play did not pause"

begin "pause menu"
focus_dialog
key Escape # Abort
wait_for 10 no_dialog || fail "the pause menu did not close"
# The level is taken down and the level screen, level 1 still in front, built before it reads keys
# again; the pause menu must not come back on its own.
wait_for 10 screen_is "$level_screen" || fail "the level screen did not come back"
no_dialog || fail "the pause menu came back"

begin "back to the main menu"
focus_frame
shown="$(screen_digest)"
key Escape # level screen
wait_screen_change 10 "$shown" || fail "the level screen did not end"
key Escape # stage screen
wait_for 15 have_dialog || fail "the main menu did not come back"

begin "settings"
focus_dialog
main="$(dialog_window)"
key Down Return # Settings
wait_for 10 another_dialog "$main" || fail "no settings menu"
settings_menu="$(dialog_window)"
focus_dialog
# From OK backwards: Direction to Reverse, Speed to Fast, past the three keys the bubble symbols
# on, the effects volume down a step, past the music volume and the display Music to Off.
key shift+Tab Right shift+Tab Right
key shift+Tab shift+Tab shift+Tab shift+Tab Right
key shift+Tab Left
key shift+Tab shift+Tab shift+Tab Left Left
key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
wait_for 5 setting_is Player Music 0
expect_setting Player Music 0
expect_setting Options EffectsVolume 90
expect_setting Options BubbleSymbols 1
expect_setting Control Speed 2
expect_setting Control Direction 1
expect_setting Player Difficulty 1
# The session's progress reaches the file with the settings' flush.
expect_setting Player TutorialRun 1
expect_setting Game/Medium SelectedStage 0
expect_setting Game/Medium SelectedLevel1 0

begin "quit"
wait_for 10 another_dialog "$settings_menu" || fail "the main menu did not come back after the settings"
focus_dialog
key Down Down Down Return # Quit (after Settings and Statistics)
wait_exit
expect_setting Control Direction 1

# ---- Second run ----
begin "second run"
start_game
wait_for 30 have_dialog || fail "no main menu on the second run"
# The agreement would be the first dialog up.
has_window_named "License Agreement" && fail "the agreement came back"

begin "stored choices"
focus_dialog
main="$(dialog_window)"
key Down Return # Settings
wait_for 10 another_dialog "$main" || fail "no settings menu on the second run"
settings_menu="$(dialog_window)"
focus_dialog
key Return # OK rewrites what the menu shows, before the main menu comes back
wait_for 10 another_dialog "$settings_menu" || fail "no main menu after the settings"
expect_setting Player Music 0
expect_setting Options EffectsVolume 90
expect_setting Options BubbleSymbols 1
expect_setting Control Speed 2
expect_setting Control Direction 1

begin "stored progress"
focus_dialog
key Return # Play has the focus again
wait_for 15 no_dialog || fail "Play did not start a session"
wait_for 10 screen_lit || fail "no stage screen on the second run"
focus_frame
shown="$(screen_digest)"
key Return # stage 1 in front, not the tutorial
wait_screen_change 10 "$shown" || fail "stage 1 did not open"
shown="$(screen_digest)"
key Right # level 2 stands in front, still locked
wait_turned 10 "$shown" || fail "the level screen did not turn"
shown="$(screen_digest)"
key Escape
wait_screen_change 10 "$shown" || fail "the level screen did not end"
key Escape
wait_for 15 have_dialog || fail "the main menu did not come back"
focus_dialog
key Escape
wait_exit
# The level last in front is remembered (written to the file at exit).
expect_setting Game/Medium SelectedLevel1 1
expect_setting Game/Medium SelectedStage 0
echo "session end-to-end: passed"
rm -rf "$work"
