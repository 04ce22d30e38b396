#!/usr/bin/env bash
# The real game keeps the screen awake during play and lets it sleep elsewhere, on an X server of
# its own whose screen saver comes on after 3 s without input (the input a gamepad gives does not
# reach the server, so only the game can hold it off):
#   a level in play for 7 s without input: the saver stays off;
#   the pause menu over the level for 7 s: the saver comes on;
#   back in play: off again within a few seconds, and it stays off.
# On a private session bus with a desktop screen saver service there, the game also asks it:
# one Inhibit in play, its UnInhibit in the pause, a new Inhibit back in play.
# Usage: screen_awake_e2e.sh <orbvault executable> <screensaver_state executable> <fake_screensaver executable>.
set -u
if [ -z "${ORBVAULT_AWAKE_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- env ORBVAULT_AWAKE_BUS=1 bash "$0" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the screen saver run needs an X display and DISPLAY is not set (scripts/run-tests.sh starts one)"
  exit 77
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/xvfb.sh"
source "$here/../support/e2e.sh"
exe="$1"
saver="$2"
service="$3"
work="$(mktemp -d /tmp/orbvault-awake-XXXXXX)"
pid=""
xvfb=""
service_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$home/out.log" ] && cat "$home/out.log" >&2; exit 1; }

xvfb_start 1024x768 || fail "no X server of our own"
xvfb=$XVFB_PID
export DISPLAY="$XVFB_DISPLAY"
"$saver" >/dev/null || { echo "skipped: the X server has no screen saver extension"; exit 77; }

home="$work/home"
mkdir -p "$home/.config" "$home/run"
chmod 700 "$home/run"
printf '[Registration]\nEulaVersion=1\n[Player]\nTutorialRun=1\n' >"$home/.config/net.amberlantern.OrbVault.conf"
bus_log="$work/bus.log"
if [ -n "${ORBVAULT_AWAKE_BUS:-}" ]; then
  "$service" "$bus_log" &
  service_pid=$!
  wait_until 10 grep -q '^ready$' "$bus_log" || fail "the screen saver service did not start"
fi
asked() { grep -c "^$1" "$bus_log" 2>/dev/null; }
bus_says() { # inhibits uninhibits
  [ -z "$service_pid" ] && return 0
  [ "$(asked 'inhibit Orb Vault Playing ')" -eq "$1" ] && [ "$(asked 'uninhibit ')" -eq "$2" ]
}
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" "$exe" >"$home/out.log" 2>&1 &
pid=$!

main_menu_up() { has_window_named "Orb Vault" && have_dialog; }
saver_is() { [ "$("$saver")" = "$1" ]; }
wait_for 30 main_menu_up || fail "no main menu"
bus_says 0 0 || fail "the desktop's screen saver was asked at the main menu: $(cat "$bus_log")"
# Set while the game is connected: the server resets its settings when its last client leaves.
"$saver" timeout 3 >/dev/null || fail "cannot set the screen saver's timeout"
focus "$(dialog_window)"
xdotool key Return # Play
wait_for 15 no_dialog && wait_for 10 screen_lit || fail "no stage screen"
focus "$(frame_window)"
shown="$(screen_digest)"
xdotool key Return # stage 1
wait_screen_change 10 "$shown" || fail "no level screen"
shown="$(screen_digest)"
xdotool key Return # level 1
wait_screen_differs 10 "$shown" || fail "no level"

# Play without input, more than twice the saver's timeout.
for _ in $(seq 1 14); do
  sleep 0.5
  saver_is off || fail "the screen saver came on during play ($("$saver"))"
done
bus_says 1 0 || fail "in play the desktop's screen saver was not asked once: $(cat "$bus_log")"

# The pause menu: the display may sleep.
xdotool key ctrl+q
wait_for 10 have_dialog || fail "no pause menu"
wait_for 10 saver_is on || fail "the screen saver stayed off in the pause menu ($("$saver"))"
bus_says 1 1 || fail "in the pause the desktop's screen saver was not let go: $(cat "$bus_log")"

# Back to play (a key press wakes the display; play keeps it awake from then on).
focus "$(dialog_window)"
xdotool key Return # Continue
wait_for 10 no_dialog || fail "the pause menu did not close"
sleep 1
for _ in $(seq 1 10); do
  sleep 0.5
  saver_is off || fail "the screen saver came on after the pause ($("$saver"))"
done
bus_says 2 1 || fail "back in play the desktop's screen saver was not asked again: $(cat "$bus_log")"
kill -s TERM "$pid"
wait_game_exit 30 || fail "the game did not end"
[ "$rc" -eq 0 ] || fail "the game ended with $rc"
if [ -n "$service_pid" ]; then echo "screen awake passed; the desktop service was asked: $(grep -v ready "$bus_log" | tr "\n" ";")"; else echo "screen awake passed (the X server's saver only: no session bus)"; fi
