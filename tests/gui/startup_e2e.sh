#!/usr/bin/env bash
# Starts the real game on the current display with a fresh home folder, as a first-time player:
# cancelling the agreement ends it without writing anything; agreeing writes the agreement at once
# and reaches the black full-screen canvas; the quit command ends it with exit code 0; the next run
# goes straight to the game, where Escape ends it.
set -u
exe="$1"
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the start-up run needs an X display and DISPLAY is not set (scripts/run-tests.sh starts one)"
  exit 77
fi
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/e2e.sh"
work="$(mktemp -d /tmp/orbvault-startup-XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [ -s "$work/out.log" ] && sed "s/^/game: /" "$work/out.log" >&2; exit 1; }
settings() { find "$work/home" -type f -exec cat {} + 2>/dev/null; }
# wait_window NAME: the id of the first visible window with that title, within 20 s.
wait_window() { wait_for 20 has_window_named "$1" && window_named "$1"; }
# wait_exit: the exit code of the game, within 20 s.
wait_exit() { wait_game_exit 20 || fail "the game did not end"; }
start() {
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" "$exe" >"$work/out.log" 2>&1 &
  pid=$!
}
press() {
  focus "$1" || xdotool windowfocus "$1"
  xdotool key --clearmodifiers "$2"
}
# The pixel of the screen's bottom-left corner (just inside), as "r,g,b".
corner() {
  grab
  convert "xwd:$work/now.xwd" -crop 1x1+2+$((${root#*x} - 3)) -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

mkdir -p "$work/home"

# First run, cancelled.
start
dialog="$(wait_window "License Agreement")" || fail "no agreement dialog on first run"
press "$dialog" Return # Cancel is the default button
wait_exit
[ -z "$(settings)" ] || fail "cancelling wrote settings: $(settings)"
xdotool search --name "^Orb Vault\$" >/dev/null 2>&1 && fail "a game window is left"

# First run, agreed.
start
dialog="$(wait_window "License Agreement")" || fail "no agreement dialog"
press "$dialog" alt+a
game="$(wait_window "Orb Vault")" || fail "no game window after agreeing"
settings | grep -q '^EulaVersion=1$' || fail "the agreement is not on disk while the game runs"
root="$(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')"
size="$(xwininfo -id "$game" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')"
[ "$size" = "$root" ] || fail "game window is $size on a $root display"
# The canvas has drawn once the main menu is up over it; it is black round whatever it shows.
wait_for 10 have_dialog || fail "no main menu over the canvas"
if command -v convert >/dev/null && command -v xwd >/dev/null; then
  [ "$(corner)" = "0,0,0" ] || fail "the canvas is not black: $(corner)"
fi
press "$game" ctrl+q
wait_exit
[ "$rc" -eq 0 ] || fail "the quit command ended the game with $rc"
settings | grep -q '^EulaVersion=1$' || fail "the settings file lost the agreement"

# Second run: no agreement, Escape leaves the plain screen.
start
game="$(wait_window "Orb Vault")" || fail "no game window on the second run"
xdotool search --onlyvisible --name "^License Agreement\$" >/dev/null 2>&1 && fail "the agreement came again"
press "$game" Escape
wait_exit
[ "$rc" -eq 0 ] || fail "Escape ended the game with $rc"
echo "start-up passed"
