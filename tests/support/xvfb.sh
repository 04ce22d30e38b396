# The private X server of the tests and its window manager. Sourced, not run, by the test command
# and by every test script that needs a display of its own.
#   xvfb_start WIDTHxHEIGHT  starts Xvfb with a 24-bit screen of that size on a free display number;
#                            sets XVFB_DISPLAY (":N") and XVFB_PID, or says why not and fails
#   wm_start                 starts openbox on $DISPLAY and waits until it has announced itself;
#                            sets WM_PID, or says why not and fails
# Each waits at most 10 s.

xvfb_start() {
  local size="$1" ready n=""
  XVFB_DISPLAY=""
  XVFB_PID=""
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; return 1; }
  ready="$(mktemp "${TMPDIR:-/tmp}/orbvault-xvfb-XXXXXX")"
  # The server picks a free display number itself and writes it, with a newline, once it takes
  # connections: no race with another server starting beside it. It never resets when its last
  # client leaves, so a game started right after another one ended finds the display.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    if [ "$(wc -l <"$ready")" -ge 1 ]; then
      n="$(head -n 1 "$ready")"
      break
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$ready"
  if [ -z "$n" ]; then
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    echo "could not start a private X server (Xvfb)" >&2
    return 1
  fi
  XVFB_DISPLAY=":$n"
}

# True when a window manager runs on $DISPLAY. Every current one announces itself on the root; one
# that has ended leaves that behind on a server that does not reset, and only a live one's window
# names itself too.
wm_runs() {
  local child
  child="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')"
  [ -n "$child" ] && xprop -id "$child" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $child\$"
}

wm_start() {
  WM_PID=""
  command -v openbox >/dev/null || { echo "openbox is not installed" >&2; return 1; }
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 1 100); do
    wm_runs && return 0
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$WM_PID" 2>/dev/null
  WM_PID=""
  echo "the window manager (openbox) did not start" >&2
  return 1
}
