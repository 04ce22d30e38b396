#!/usr/bin/env bash
# The real game's ways out, each from a fresh home that has accepted the agreement:
#   SIGTERM during a level, SIGINT and SIGHUP at the main menu: exit 0 with the session's values on disk;
#   the X display going away: exit 0 with the session's values on disk (on a private X server);
#   SIGTERM, SIGINT or SIGHUP during the agreement: exit 0; Cancel: exit 255, nothing accepted;
#   a FIFO or a looping link as the settings file: one line on stderr, the game starts;
#   odd values in the settings file: a level opens, Space drops a bubble, the left arrow turns;
#   a second copy: exits 0 and brings the minimised first one back, one game window in all;
#   a lock file naming an unrelated process: that process is left alone and the game starts;
#   the game window: WM_CLASS and _GTK_APPLICATION_ID name the desktop entry, icons at six sizes;
#   no OpenGL, no resource folder, a damaged resource: one message box, one line on stderr, exit 1;
#   SIGTERM while that box is up: the box closes and the game ends, with exit 1 still;
#   no display: one line on stderr, exit 1.
# Usage: lifecycle_e2e.sh <orbvault executable>. Needs Xvfb, xdotool and ImageMagick; with a window
# manager on $DISPLAY the second copy also finds the first one minimised.
set -u
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the lifecycle run needs an X display and DISPLAY is not set (scripts/run-tests.sh starts one)"
  exit 77
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/xvfb.sh"
source "$here/../support/e2e.sh"
exe="$1"
work="$(mktemp -d /tmp/orbvault-lifecycle-XXXXXX)"
pid=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$home/out.log" ] && cat "$home/out.log" >&2; exit 1; }
# A fresh home that has accepted the agreement, with nothing else stored.
fresh_home() {
  home="$(mktemp -d "$work/home-XXXX")"
  mkdir -p "$home/.config" "$home/run"
  chmod 700 "$home/run"
  settings="$home/.config/net.amberlantern.OrbVault.conf"
  printf '[Registration]\nEulaVersion=1\n[Player]\nTutorialRun=1\n' >"$settings"
}
start() { # [env assignments...]
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" "$@" "$exe" >"$home/out.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
# wait_window NAME: the id of the first visible window with that title, within 30 s.
wait_window() { wait_for 30 has_window_named "$1" && window_named "$1"; }
# wait_exit: sets rc to the game's exit code, within 30 s.
wait_exit() { wait_game_exit 30 || fail "the game did not end"; }
# The main menu is up over the game window.
main_menu_up() { has_window_named "Orb Vault" && have_dialog; }
# From the main menu into level 1 of stage 1: Play, stage 1, level 1, each key once the screen
# before it is up.
enter_level() {
  focus "$(dialog_window)"
  xdotool key Return # Play
  wait_for 15 no_dialog && wait_for 10 screen_lit || return 1
  focus "$(frame_window)"
  local shown
  shown="$(screen_digest)"
  xdotool key Return # stage 1
  wait_screen_change 10 "$shown" || return 1
  shown="$(screen_digest)"
  xdotool key Return # level 1
  wait_screen_differs 10 "$shown"
}
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q Iconic; }
one_game_window() { [ "$(xdotool search --onlyvisible --name '^Orb Vault$' 2>/dev/null | wc -l)" -eq 1 ]; }

# Signals: the session's values reach the file and the exit code is 0.
for case in "TERM level" "INT menu" "HUP menu"; do
  set -- $case
  fresh_home
  start
  wait_for 30 main_menu_up || fail "SIG$1: no main menu"
  if [ "$2" = level ]; then
    enter_level || fail "SIG$1: no level"
  fi
  kill -s "$1" "$pid"
  wait_exit
  [ "$rc" -eq 0 ] || fail "SIG$1 during the $2 ended the game with $rc"
  if [ "$2" = level ]; then
    grep -q '^SelectedLevel1=0$' "$settings" || fail "SIG$1 lost the session: $(cat "$settings")"
  fi
  grep -q '^EulaVersion=1$' "$settings" || fail "SIG$1 lost the agreement"
done

# The agreement: a signal ends the game as Quit does (0), Cancel declines it as the game always has
# (the toolkit's failed start, 255); nothing is accepted either way.
for case in TERM INT HUP Cancel; do
  fresh_home
  printf '[Player]\nTutorialRun=1\n' >"$settings"
  start
  box="$(wait_window "License Agreement")" || fail "$case: no agreement"
  if [ "$case" = Cancel ]; then
    for _ in 1 2 3; do
      focus "$box"
      xdotool key Escape
      wait_until 5 game_ended && break
    done
    expected=255
  else
    kill -s "$case" "$pid"
    expected=0
  fi
  wait_exit
  [ "$rc" -eq "$expected" ] || fail "$case during the agreement ended the game with $rc"
  grep -q '^EulaVersion' "$settings" && fail "$case accepted the agreement"
done

# Settings files the game cannot use: a FIFO (which would block the first open), a file that is not
# the player's to read, a link that loops. The game says so on stderr, in a menu of its own, and plays.
for case in fifo loop; do
  fresh_home
  rm -f "$settings"
  if [ "$case" = fifo ]; then
    mkfifo "$settings"
  else
    ln -s "$settings.other" "$settings"
    ln -s "$settings" "$settings.other"
  fi
  start
  box="$(wait_window "License Agreement")" || fail "$case: no agreement (the start blocked?)"
  kill -s TERM "$pid"
  wait_exit
  [ "$rc" -eq 0 ] || fail "$case: exit code $rc"
  [ "$(grep -c '^orbvault: ' "$home/out.log")" -eq 1 ] || fail "$case: not one line on stderr"
  grep -q '^orbvault: .*settings' "$home/out.log" || fail "$case: the line does not name the settings"
  [ "$case" = fifo ] && { [ -p "$settings" ] || fail "the FIFO was replaced"; }
  [ "$case" = loop ] && { [ -L "$settings" ] || fail "the link was replaced"; }
done

# Values a player may type into the file: the game still plays. Level 1 opens with Return, Space
# drops the bubble waiting in the dropper's nozzle, the left arrow turns the dropper.
nozzle="56x56+484+92"
nozzle_inside="30x30+497+105"
keep_grab() { cp "$work/now.xwd" "$work/$1.xwd"; }
nozzle_moved() { compare -metric AE -fuzz 10% "xwd:$work/$1.xwd[$nozzle]" "xwd:$work/now.xwd[$nozzle]" null: 2>&1; }
nozzle_loaded() {
  [ "$(convert "xwd:$work/now.xwd" -crop "$nozzle_inside" -colorspace gray -format '%[fx:standard_deviation>0.003]' info: 2>/dev/null)" = 1 ]
}
nozzle_left() { grab; [ "$(nozzle_moved "$1")" -gt 600 ]; }
nozzle_ready() {
  grab
  nozzle_loaded || return 1
  keep_grab ready
  sleep 0.25
  grab
  [ "$(nozzle_moved ready)" -lt 60 ]
}
fresh_home
printf '[Registration]\nEulaVersion=1\n[Player]\nTutorialRun=1\nDifficulty=7\nMusic=-1\n[Control]\nFire=999999\nLeft=-1\nRight=2147483647\nSpeed=-5\nDirection=9\n[Game/Medium]\nSelectedStage=-3\nSelectedLevel1=-1\nMaximumLevel=999\n' >"$settings"
start
wait_for 30 main_menu_up || fail "odd values: no main menu"
enter_level || fail "odd values: no level"
wait_for 10 nozzle_ready || fail "odd values: no bubble in the dropper"
keep_grab loaded
xdotool key space
wait_for 5 nozzle_left loaded || fail "odd values: Space dropped nothing"
wait_for 5 nozzle_ready || fail "odd values: no next bubble"
# Turning moves the world under the dropper; untouched, once the dropped bubble has settled, the
# level stands still.
level_still() {
  grab
  keep_grab still
  sleep 0.4
  grab
  [ "$(compare -metric AE -fuzz 10% "xwd:$work/still.xwd" "xwd:$work/now.xwd" null: 2>&1)" -lt 1000 ]
}
wait_for 20 level_still || fail "odd values: the level never stands still"
xdotool keydown Left
sleep 1
xdotool keyup Left
grab
[ "$(compare -metric AE -fuzz 10% "xwd:$work/still.xwd" "xwd:$work/now.xwd" null: 2>&1)" -gt 20000 ] \
  || fail "odd values: the left arrow did not turn the dropper"
kill -s TERM "$pid"
wait_exit
[ "$rc" -eq 0 ] || fail "odd values: exit code $rc"

# A second copy raises the first and leaves.
fresh_home
start
first=$pid
wait_for 30 main_menu_up || fail "no main menu for the first copy"
game="$(frame_window)"
xdotool windowminimize "$game"
# Only a window manager minimises a window.
if wm_runs; then
  wait_for 10 iconic "$game" || fail "the first copy was not minimised"
fi
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" timeout 30 "$exe" >"$home/second.log" 2>&1
second_rc=$?
[ "$second_rc" -eq 0 ] || fail "the second copy ended with $second_rc"
kill -0 "$first" 2>/dev/null || fail "the first copy is gone"
wait_until 10 one_game_window || fail "$(xdotool search --onlyvisible --name '^Orb Vault$' | wc -l) game windows after the second start"
kill -s TERM "$first"
wait_exit
[ "$rc" -eq 0 ] || fail "the first copy ended with $rc"

# Lock files naming an unrelated process (as an older copy wrote them, in the runtime folder and in
# the home folder): the process lives on and the game starts.
fresh_home
sleep 300 &
stranger=$!
pids+=("$stranger")
echo "$stranger" >"$home/run/net.amberlantern.OrbVault.lock"
echo "$stranger" >"$home/.net.amberlantern.OrbVault-$(id -un).lock"
start
wait_for 30 main_menu_up || fail "a lock naming another process kept the game from starting"
kill -0 "$stranger" 2>/dev/null || fail "the process named in the lock was hurt"
# The window says whose it is.
game="$(frame_window)"
xprop -id "$game" WM_CLASS | grep -qx 'WM_CLASS(STRING) = "net.amberlantern.OrbVault", "net.amberlantern.OrbVault"' ||
  fail "window class: $(xprop -id "$game" WM_CLASS)"
xprop -id "$game" _GTK_APPLICATION_ID | grep -q '= "net.amberlantern.OrbVault"$' ||
  fail "application id: $(xprop -id "$game" _GTK_APPLICATION_ID)"
sizes="$(xprop -len 1000000 -id "$game" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
[ "$sizes" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) Icon (256 x 256) " ] ||
  fail "window icons: $sizes"
kill -s TERM "$pid"
wait_exit
[ "$rc" -eq 0 ] || fail "the game after the foreign lock ended with $rc"
kill -0 "$stranger" 2>/dev/null || fail "the process named in the lock was hurt at the end"
kill "$stranger"

# The display goes away: on an X server of our own, which is then killed.
xvfb_start 1024x768 || fail "no X server of our own"
xvfb=$XVFB_PID
pids+=("$xvfb")
fresh_home
DISPLAY="$XVFB_DISPLAY" start
DISPLAY="$XVFB_DISPLAY" wait_for 30 main_menu_up || fail "no main menu on our own X server"
DISPLAY="$XVFB_DISPLAY" enter_level || fail "no level on our own X server"
kill "$xvfb"
wait_exit
[ "$rc" -eq 0 ] || fail "losing the display ended the game with $rc"
grep -q '^SelectedLevel1=0$' "$settings" || fail "losing the display lost the session: $(cat "$settings")"

# Start-up failures: a message box and one line on stderr, then exit code 1.
prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share"
cp "$exe" "$prefix/bin/orbvault"
resources="$(dirname "$exe")/../share/orbvault"
expect_failure() { # what, stderr pattern, env...
  local what="$1" pattern="$2"
  shift 2
  fresh_home
  start "$@"
  local box
  box="$(wait_window "Orb Vault")" || fail "$what: no message box"
  # The box takes Return once it has the keyboard; a press that came before is made again.
  for _ in 1 2 3; do
    focus "$box"
    xdotool key Return
    wait_until 5 game_ended && break
  done
  wait_exit
  [ "$rc" -eq 1 ] || fail "$what: exit code $rc"
  [ "$(grep -c '^orbvault: ' "$home/out.log")" -eq 1 ] || fail "$what: not one line on stderr"
  grep -q "^orbvault: .*$pattern" "$home/out.log" || fail "$what: the message does not say $pattern"
}
expect_failure "no OpenGL" "OpenGL" GALLIUM_DRIVER=nonexistent MESA_LOADER_DRIVER_OVERRIDE=nonexistent
exe="$prefix/bin/orbvault"
expect_failure "no resource folder" "resource folder"
# A signal closes the box as the player's OK would.
fresh_home
start
wait_window "Orb Vault" >/dev/null || fail "no message box to signal"
kill -s TERM "$pid"
wait_exit
[ "$rc" -eq 1 ] || fail "SIGTERM at the message box: exit code $rc"
[ "$(grep -c '^orbvault: ' "$home/out.log")" -eq 1 ] || fail "SIGTERM at the message box: not one line on stderr"
cp -r "$resources" "$prefix/share/orbvault"
echo "not a picture" >"$prefix/share/orbvault/button_normal.png"
expect_failure "a damaged resource" "button_normal.png"
cp "$resources/button_normal.png" "$prefix/share/orbvault/button_normal.png"
# The pictures that carry a level's meaning are as essential: the stars (its goal), the digits (the
# bubbles left), the backgrounds.
for name in star text_numbers backgrounds; do
  head -c 300 "$resources/$name.png" >"$prefix/share/orbvault/$name.png"
  expect_failure "$name.png cut short" "$name.png"
  cp "$resources/$name.png" "$prefix/share/orbvault/$name.png"
done
# No display at all: one line on stderr, exit code 1.
fresh_home
env -u DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" "$exe" >"$home/out.log" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "no display: exit code $rc"
grep -q '^orbvault: .*display' "$home/out.log" || fail "no display: no line on stderr"
echo "lifecycle passed"
