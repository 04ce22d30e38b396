#!/usr/bin/env bash
# Installs what is missing (every group of PACKAGES: build, run, test data, tests, benchmarks,
# fuzzing), builds, and runs every test through CTest.
#   --sanitize        also build and run the whole suite with ASan and UBSan in build-sanitize/
#   --sanitize-headless  the same, but only the tests that need no display (what CI runs)
#   --fuzz            also build the fuzz targets with clang and libFuzzer in build-fuzz/
#   --screen WxH      size of the private X server's screen (default 1024x768)
#   --wm              run a window manager (openbox) on the private X server
#   --this-display    run the GUI tests on the current DISPLAY instead (for debugging)
#   --screenshots DIR keep the pictures the GUI tests look at in DIR (ORBVAULT_SCREENSHOTS)
#
# The tests always run in a fixed environment of their own: a private X server with software
# OpenGL, a fresh home and XDG folders, a plain locale and no sound device, so that a run on a
# maintainer's desktop gives what CI gives and nothing reaches that desktop.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/tests/support/xvfb.sh"

sanitize=0
fuzz=0
screen="1024x768"
wm=0
this_display=0
screenshots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=1 ;;
    --sanitize-headless) sanitize=2 ;;
    --fuzz) fuzz=1 ;;
    --screen)
      shift
      [[ "${1:-}" =~ ^[0-9]+x[0-9]+$ ]] || { echo "--screen takes WIDTHxHEIGHT" >&2; exit 2; }
      screen="$1"
      ;;
    --wm) wm=1 ;;
    --this-display) this_display=1 ;;
    --screenshots)
      shift
      [ -n "${1:-}" ] || { echo "--screenshots takes a folder" >&2; exit 2; }
      mkdir -p "$1" && screenshots="$(cd "$1" && pwd)"
      ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

install_missing_packages

private="$(mktemp -d "${TMPDIR:-/tmp}/orbvault-tests-XXXXXX")"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$private"
  true
}
trap cleanup EXIT

# Nothing of the maintainer's session: no scaling, locale, folders, settings, session bus or sound.
saved_display="${DISPLAY:-}"
unset DISPLAY WAYLAND_DISPLAY GDK_SCALE GDK_DPI_SCALE QT_SCALE_FACTOR XAUTHORITY \
  DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP \
  XDG_DATA_DIRS XDG_CONFIG_DIRS PULSE_SERVER SDL_AUDIODRIVER SDL_VIDEODRIVER \
  ORBVAULT_SCREENSHOTS
unset $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
[ -n "$screenshots" ] && export ORBVAULT_SCREENSHOTS="$screenshots"
export LANG=C.UTF-8 LANGUAGE=
export HOME="$private/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" \
  XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state" \
  XDG_RUNTIME_DIR="$private/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
# No sound device, as in CI: an SDL driver that does not exist. Tests that want a device pick
# SDL's disk or dummy driver themselves.
export SDL_AUDIODRIVER=orbvault-no-sound-device
# Software OpenGL.
export LIBGL_ALWAYS_SOFTWARE=1

if [ "$this_display" -eq 1 ]; then
  [ -n "$saved_display" ] || { echo "--this-display: no DISPLAY is set" >&2; exit 2; }
  export DISPLAY="$saved_display"
else
  xvfb_start "$screen" || exit 1
  xvfb_pid="$XVFB_PID"
  export DISPLAY="$XVFB_DISPLAY"
  if [ "$wm" -eq 1 ]; then
    wm_start || exit 1
    wm_pid="$WM_PID"
  fi
fi

jobs="$(nproc 2>/dev/null || echo 2)"
ctest_filter=()
run_suite() {
  local dir="$1"; shift
  configure_and_build "$dir" "$@"
  (cd "$ROOT/$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600 "${ctest_filter[@]}")
}

run_suite build -DBUILD_TESTING=ON
# Code that only gcc accepts must not slip in: the fuzz build and developers use clang.
bash "$ROOT/scripts/clang-check.sh" "$ROOT/build" "$jobs"
if [ "$sanitize" -eq 2 ]; then
  ctest_filter=(-LE gui)
fi
if [ "$sanitize" -ne 0 ]; then
  ASAN_OPTIONS=detect_leaks=0 run_suite build-sanitize -DORBVAULT_SANITIZE=ON -DORBVAULT_BENCH=OFF
  ctest_filter=()
fi
if [ "$fuzz" -eq 1 ]; then
  CC=clang CXX=clang++ run_suite build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBVAULT_FUZZ=ON -DORBVAULT_SANITIZE=ON -DORBVAULT_BENCH=OFF
fi
