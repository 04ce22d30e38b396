#!/usr/bin/env bash
# Installs the game in Debian's games layout into a staging tree (DESTDIR), as a package build does:
# the binary in usr/games, its resources in usr/share/games/orbvault, and the desktop entry, icons,
# metainfo, man page and licence in their freedesktop places under usr/share (never under
# usr/share/games). Then starts the staged binary, which must find its resources there and draw the
# main menu. Usage: games_layout_install.sh <cmake> <build dir>. The run needs a display.
set -u
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/e2e.sh"
cmake="$1"
build="$2"
work="$(mktemp -d /tmp/orbvault-layout-XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stage="$work/stage"
DESTDIR="$stage" "$cmake" --install "$build" --component games_layout_test --prefix /usr >"$work/install.log" 2>&1 \
  || fail "install failed: $(cat "$work/install.log")"

for f in \
  usr/games/orbvault \
  usr/share/games/orbvault/text_orbvault.png \
  usr/share/games/orbvault/music.mid \
  usr/share/games/orbvault/pop.wav \
  usr/share/applications/net.amberlantern.OrbVault.desktop \
  usr/share/icons/hicolor/scalable/apps/orbvault.svg \
  usr/share/icons/hicolor/16x16/apps/orbvault.png \
  usr/share/icons/hicolor/32x32/apps/orbvault.png \
  usr/share/icons/hicolor/48x48/apps/orbvault.png \
  usr/share/icons/hicolor/64x64/apps/orbvault.png \
  usr/share/icons/hicolor/128x128/apps/orbvault.png \
  usr/share/icons/hicolor/256x256/apps/orbvault.png \
  usr/share/metainfo/net.amberlantern.OrbVault.metainfo.xml \
  usr/share/man/man6/orbvault.6 \
  usr/share/man/de/man6/orbvault.6 \
  usr/share/man/pt_BR/man6/orbvault.6 \
  usr/share/games/orbvault/ru/stages.png \
  usr/share/doc/orbvault/LICENSE \
  usr/share/doc/orbvault/copyright; do
  [ -f "$stage/$f" ] || fail "$f is not installed; the tree: $(cd "$stage" && find . -type f | sort)"
done
[ -x "$stage/usr/games/orbvault" ] || fail "usr/games/orbvault is not executable"
# The staged binary finds its catalogues from usr/games as well, before any display.
help="$(env -u DISPLAY LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=de_DE.UTF-8 "$stage/usr/games/orbvault" --help 2>&1)"
case "$help" in
  "Aufruf: orbvault"*) ;;
  *) fail "the staged game's --help is not in German: $help" ;;
esac
misplaced="$(cd "$stage/usr/share/games" && find . -mindepth 1 -maxdepth 1 ! -name orbvault)"
[ -z "$misplaced" ] || fail "desktop files under usr/share/games: $misplaced"
[ ! -e "$stage/usr/bin" ] || fail "something went to usr/bin: $(ls "$stage/usr/bin")"

if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then
  echo "the staged tree is right; starting the staged game needs a display, xdotool and ImageMagick"
  exit 77
fi

# The staged game, on a first run that has agreed already: it must find its pictures and draw.
home="$work/home"
mkdir -p "$home/.config"
printf '[Registration]\nEulaVersion=1\n' >"$home/.config/net.amberlantern.OrbVault.conf"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$stage/usr/games/orbvault" >"$work/out.log" 2>&1 &
pid=$!
wait_for 20 has_window_named "Orb Vault" || fail "no game window: $(cat "$work/out.log")"
game="$(frame_window)"
# The main menu is drawn from the resources: a screen with next to nothing but black has none.
lit_share() {
  grab
  convert "xwd:$work/now.xwd" -colorspace gray -threshold 5% -format '%[fx:int(mean*1000)]' info: 2>/dev/null || echo 0
}
drawn() { [ "$(lit_share)" -gt 50 ]; }
wait_for 10 drawn || fail "the staged game drew only $(lit_share)/1000 of the screen: it did not find its resources"
# The quit command, made again should the first come before the game window had the keyboard.
for _ in 1 2 3; do
  focus "$game"
  xdotool key --clearmodifiers ctrl+q
  wait_until 5 game_ended && break
done
wait_game_exit 5 || fail "the staged game did not quit"
[ "$rc" -eq 0 ] || fail "the staged game ended with $rc"
echo "games layout install passed"
