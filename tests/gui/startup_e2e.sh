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
work="$(mktemp -d /tmp/orbvault-startup-XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [ -s "$work/out.log" ] && sed "s/^/game: /" "$work/out.log" >&2; exit 1; }
settings() { find "$work/home" -type f -exec cat {} + 2>/dev/null; }
# wait_window NAME: the id of the first visible window with that title, within 20 s.
wait_window() {
  local id=""
  for _ in $(seq 1 200); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# wait_exit: the exit code of the game, within 20 s.
wait_exit() {
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; rc=$?; pid=""; return 0; }
    sleep 0.1
  done
  fail "the game did not end"
}
start() {
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$exe" >"$work/out.log" 2>&1 &
  pid=$!
}
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.3
  xdotool key --clearmodifiers "$2"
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
sleep 0.5
if command -v import >/dev/null; then
  import -display "$DISPLAY" -window root "$work/shot.png"
  # The canvas is black round whatever it shows.
  corner="$(convert "$work/shot.png" -crop 1x1+2+$((${root#*x} - 3)) -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)"
  [ "$corner" = "0,0,0" ] || fail "the canvas is not black: $corner"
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
