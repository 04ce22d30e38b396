#!/usr/bin/env bash
# Processor time of the real game until its main menu is drawn, for one or more builds measured in
# turn on one private X server (1024x768, software OpenGL, no window manager, no sound device), so
# that two builds compared are measured under the same load:
#   bench/startup-cpu.sh [--runs N] [--quiet MS] BINARY [BINARY...]
# Each binary starts N times (default 9), alternating with the others, from a home of its own in
# which the agreement is already accepted. Prints every reading and, per binary, the median and the
# range of the processor time (all threads, /proc/PID/stat, in 10 ms clock ticks), of the same to
# the nanosecond for the threads alive at that moment, and of the wall time until the menu's last
# drawing. The reading is taken by bench/startup_cpu.c, built here with the system's compiler.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../tests/support/xvfb.sh"

runs=9
quiet=600
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --quiet) quiet="$2"; shift 2 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] [--quiet MS] BINARY [BINARY...]" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/orbvault-startup-cpu-XXXXXX")"
XVFB_PID=""
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -o "$work/startup_cpu" "$here/startup_cpu.c" -lX11 -ldl

unset WAYLAND_DISPLAY GDK_SCALE GDK_DPI_SCALE XAUTHORITY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER \
  XDG_SESSION_TYPE XDG_CURRENT_DESKTOP PULSE_SERVER ORBVAULT_FPS
export LANG=C.UTF-8 LANGUAGE= GDK_BACKEND=x11 NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=orbvault-no-sound-device
xvfb_start 1024x768
export DISPLAY="$XVFB_DISPLAY"

binaries=("$@")
for i in "${!binaries[@]}"; do
  home="$work/home$i"
  mkdir -p "$home/.config" "$work/run$i"
  chmod 700 "$work/run$i"
  printf '[Registration]\nEulaVersion=1\n' >"$home/.config/net.amberlantern.OrbVault.conf"
done

for ((r = 1; r <= runs; ++r)); do
  for i in "${!binaries[@]}"; do
    home="$work/home$i"
    line="$(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_RUNTIME_DIR="$work/run$i" "$work/startup_cpu" "$quiet" "${binaries[$i]}" 2>/dev/null)" || line="failed"
    echo "run $r ${binaries[$i]}: $line"
    echo "$line" >>"$work/readings$i"
  done
done

# median and range of a column of numbers
summary() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "none"; exit} m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2; printf "median %g (%g..%g, %d runs)", m, v[1], v[NR], NR}'; }
for i in "${!binaries[@]}"; do
  cpu="$(sed -n 's/.*cpu_ms=\([0-9]*\).*/\1/p' "$work/readings$i" | summary)"
  threads="$(sed -n 's/.*threads_ms=\([0-9.]*\).*/\1/p' "$work/readings$i" | summary)"
  wall="$(sed -n 's/.*wall_ms=\([0-9]*\).*/\1/p' "$work/readings$i" | summary)"
  echo "${binaries[$i]}: processor ms $cpu; live threads ms $threads; wall ms $wall"
done
