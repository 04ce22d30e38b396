#!/usr/bin/env bash
# The real game in every language on a 1024 x 768 and a 640 x 480 screen of its own: the main menu and
# the settings menu keep every text on the screen (nothing reaches its left or right edge, where a menu
# too wide for the screen is cut). Usage: language_fit_e2e.sh <game>. Needs Xvfb, xdotool, ImageMagick.
set -u
exe="$1"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/xvfb.sh"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/e2e.sh"
for tool in Xvfb openbox xdotool convert xwd; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 77; }
done
work="$(mktemp -d /tmp/orbvault-fit-XXXXXX)"
pid=""
XVFB_PID=""
WM_PID=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null;
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$work"' EXIT
status=0

# edge_ink WIDTH HEIGHT: the brightest value in the three columns at each side of the screen, "left right".
edge_ink() {
  grab
  echo "$(convert "xwd:$work/now.xwd" -crop "3x$2+0+0" +repage -format '%[max]' info:)" \
    "$(convert "xwd:$work/now.xwd" -crop "3x$2+$(($1 - 3))+0" +repage -format '%[max]' info:)"
}
# check WIDTH HEIGHT LANG SCREEN: fails the run when the screen's edges show ink.
check() {
  local ink
  ink="$(edge_ink "$1" "$2")"
  if [ "$ink" != "0 0" ]; then
    echo "FAIL: $3 at $1 x $2: the $4 runs off the screen (edge ink $ink)" >&2
    status=1
  fi
}

for size in 1024x768 640x480; do
  w="${size%x*}"
  h="${size#*x}"
  xvfb_start "$size" || exit 1
  export DISPLAY="$XVFB_DISPLAY"
  # The window manager stays connected between the games: an X server left without clients resets,
  # and a game starting during the reset finds no display.
  wm_start || exit 1
  for lang in C de_DE.UTF-8 fr_FR.UTF-8 es_ES.UTF-8 it_IT.UTF-8 pt_BR.UTF-8 nl_NL.UTF-8 pl_PL.UTF-8 ru_RU.UTF-8; do
    home="$work/home-$lang-$w"
    mkdir -p "$home/.config" "$home/run"
    chmod 700 "$home/run"
    printf '[Registration]\nEulaVersion=1\n[Display]\nIndex=0\nWidth=%s\nHeight=%s\nGameWidth=%s\nGameHeight=%s\nDepth=24\n' \
      "$w" "$h" "$w" "$h" >"$home/.config/net.amberlantern.OrbVault.conf"
    LANG="$lang" LANGUAGE="" LC_ALL="" LC_MESSAGES="" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
      XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=none GDK_BACKEND=x11 \
      "$exe" >"$work/out.log" 2>&1 &
    pid=$!
    menu=""
    if ! wait_for 30 menu_settled; then
      echo "FAIL: $lang at $size: no main menu" >&2
      sed "s/^/game: /" "$work/out.log" >&2
      exit 1
    fi
    main="$menu"
    check "$w" "$h" "$lang" "main menu"
    # Down moves the keyboard from Play to Settings, which the menu shows; only then does Return click.
    before="$(window_digest "$main")"
    xdotool key --delay 80 Down
    if ! wait_for 10 window_changed "$main" "$before"; then
      echo "FAIL: $lang at $size: the main menu did not take the Down key" >&2
      exit 1
    fi
    xdotool key --delay 80 Return
    if ! wait_for 20 another_dialog "$main"; then
      echo "FAIL: $lang at $size: no settings menu" >&2
      exit 1
    fi
    menu=""
    if ! wait_for 20 menu_settled; then
      echo "FAIL: $lang at $size: the settings menu did not settle" >&2
      exit 1
    fi
    check "$w" "$h" "$lang" "settings menu"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
  done
  kill "$WM_PID" "$XVFB_PID" 2>/dev/null
  wait "$WM_PID" "$XVFB_PID" 2>/dev/null
  WM_PID=""
  XVFB_PID=""
done
exit $status
