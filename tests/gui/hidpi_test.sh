#!/usr/bin/env bash
# Runs the scaled-desktop test on a private 2048 x 1536 X server with GDK_SCALE=2: 1024 x 768 logical
# pixels, as GNOME at 200 % gives GTK. Usage: hidpi_test.sh <test program>. Needs Xvfb.
set -u
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/xvfb.sh"
program="$1"
command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 77; }
home="$(mktemp -d /tmp/orbvault-hidpi-XXXXXX)"
XVFB_PID=""
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$home"' EXIT
xvfb_start 2048x1536 || exit 1
DISPLAY="$XVFB_DISPLAY" GDK_SCALE=2 GDK_DPI_SCALE=1 LIBGL_ALWAYS_SOFTWARE=1 HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$program"
