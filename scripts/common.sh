# Shared by the README's two commands: install what is missing, configure, build.
# Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the game, its resources and its tests need.
PACKAGES=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev libsdl2-dev libasound2-dev libfluidsynth-dev timgm6mb-soundfont
  libglib2.0-dev libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev
  xvfb xauth x11-utils xdotool openbox libgl1-mesa-dri
  librsvg2-bin sox abcmidi fonts-comfortaa fonts-dejavu-core imagemagick
  desktop-file-utils appstream
  clang libclang-rt-14-dev
  alsa-utils planetblupi-music-midi
)

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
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

# configure_and_build DIR [cmake options...]
configure_and_build() {
  local dir="$1"; shift
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  if [ ! -f "$ROOT/$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
  else
    cmake "$ROOT/$dir" "$@" >/dev/null
  fi
  cmake --build "$ROOT/$dir" --parallel "$jobs"
}
