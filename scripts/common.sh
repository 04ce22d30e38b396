# Shared by the README's two commands: install what is missing, configure, build.
# Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages, grouped by what they are for. The play command installs the build and run groups
# only; the test command installs every group (PACKAGES).
PACKAGES_BUILD=(
  # compiler and build system
  cmake g++ make pkg-config
  # libraries: toolkit with OpenGL canvas, audio device, synthesizer (and the GLib it logs through)
  libwxgtk3.2-dev libsdl2-dev libasound2-dev libfluidsynth-dev libglib2.0-dev
  # the X screen saver's suspend, for keeping the screen awake during play
  libxss-dev
  # PNG and zlib: the main menu's pictures stored at build time, the pictures' checksums at start
  libpng-dev zlib1g-dev
  # resources made at build time: pictures, sound effects, music, the font in the pictures
  librsvg2-bin sox abcmidi fonts-comfortaa
  # the catalogues of the player texts (msgfmt; xgettext for the template check), the translated man pages
  gettext po4a
)
PACKAGES_RUN=(
  # the General MIDI SoundFont for the music, an OpenGL driver, a plain font for the toolkit's text
  timgm6mb-soundfont libgl1-mesa-dri fonts-dejavu-core
)
PACKAGES_TEST_DATA=(
  # recordings and music from other packages that the readers are checked against
  alsa-utils planetblupi-music-midi
)
PACKAGES_TESTS=(
  # test framework
  libgtest-dev libgmock-dev
  # a private display with a window manager, input and screenshots for the GUI tests
  xvfb xauth x11-utils x11-apps xdotool openbox imagemagick
  # a private session bus, for the desktop services the game talks to
  dbus-daemon
  # validators of the desktop entry and the metainfo
  desktop-file-utils appstream appstream-util
)
PACKAGES_BENCH=(
  # Google Benchmark, and Box2D's broadphase as the baseline of ours
  libbenchmark-dev libbox2d-dev
)
PACKAGES_FUZZ=(
  # clang with libFuzzer and the sanitizer runtimes (the test command also compiles every file with it)
  clang libclang-rt-14-dev
)
PACKAGES=(
  "${PACKAGES_BUILD[@]}" "${PACKAGES_RUN[@]}" "${PACKAGES_TEST_DATA[@]}"
  "${PACKAGES_TESTS[@]}" "${PACKAGES_BENCH[@]}" "${PACKAGES_FUZZ[@]}"
)
# Only for building the Debian package (scripts/build-deb.sh).
PACKAGES_DEBIAN=(debhelper lintian devscripts fakeroot dpkg-dev)

# install_missing_packages [PACKAGE...]: the packages given (all of PACKAGES when none are).
install_missing_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [cmake options...] [--target NAME]
configure_and_build() {
  local dir="$1"; shift
  local options=() target=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then
      target=(--target "$2")
      shift 2
    else
      options+=("$1")
      shift
    fi
  done
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  if [ ! -f "$ROOT/$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$ROOT/$dir" "${options[@]}" >/dev/null
  else
    cmake "$ROOT/$dir" "${options[@]}" >/dev/null
  fi
  cmake --build "$ROOT/$dir" --parallel "$jobs" "${target[@]}"
}
