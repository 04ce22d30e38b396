#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
#   --sanitize   also build and run the whole suite with ASan and UBSan in build-sanitize/
#   --fuzz       also build the fuzz targets with clang and libFuzzer in build-fuzz/
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitize=0
fuzz=0
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    --fuzz) fuzz=1 ;;
    *) echo "unknown option: $a" >&2; exit 2 ;;
  esac
done

install_missing_packages

# GUI tests need a display: start our own Xvfb when there is none.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      xdpyinfo -display ":$n" >/dev/null 2>&1 && break
      sleep 0.1
    done
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then
      export DISPLAY=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
fi
# Software OpenGL, and no sound device needed.
export LIBGL_ALWAYS_SOFTWARE=1

jobs="$(nproc 2>/dev/null || echo 2)"
run_suite() {
  local dir="$1"; shift
  configure_and_build "$dir" "$@"
  (cd "$ROOT/$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
}

run_suite build
# Code that only gcc accepts must not slip in: the fuzz build and developers use clang.
bash "$ROOT/scripts/clang-check.sh" "$ROOT/build" "$jobs"
if [ "$sanitize" -eq 1 ]; then
  ASAN_OPTIONS=detect_leaks=0 run_suite build-sanitize -DORBVAULT_SANITIZE=ON -DORBVAULT_BENCH=OFF
fi
if [ "$fuzz" -eq 1 ]; then
  CC=clang CXX=clang++ run_suite build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBVAULT_FUZZ=ON -DORBVAULT_SANITIZE=ON -DORBVAULT_BENCH=OFF
fi
