#!/usr/bin/env bash
# Runs the scaled-desktop test on a private 2048 x 1536 X server with GDK_SCALE=2: 1024 x 768 logical
# pixels, as GNOME at 200 % gives GTK. Usage: hidpi_test.sh <test program>. Needs Xvfb.
set -u
program="$1"
command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null || { echo "needs Xvfb and xdpyinfo"; exit 77; }
home="$(mktemp -d /tmp/orbvault-hidpi-XXXXXX)"
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
for n in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 2048x1536x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    xdpyinfo -display ":$n" >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if xdpyinfo -display ":$n" >/dev/null 2>&1; then
    display=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null
  xvfb=""
done
[ -n "$xvfb" ] || { echo "no X server could be started"; exit 1; }
DISPLAY="$display" GDK_SCALE=2 GDK_DPI_SCALE=1 LIBGL_ALWAYS_SOFTWARE=1 HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" "$program"
