#!/usr/bin/env bash
# --help and --version answer and exit 0 without a display (the toolkit is never started), with the
# project's version; anything else is left to the game.
set -u
exe="$1"
version="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

run() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" timeout 10 "$exe" "$@"; }

out="$(run --version 2>"$home/err")"
rc=$?
[ $rc -eq 0 ] || fail "--version exited with $rc: $(cat "$home/err")"
[ "$out" = "Orb Vault $version" ] || fail "--version printed '$out'"
[ ! -s "$home/err" ] || fail "--version wrote to stderr: $(cat "$home/err")"

out="$(run --help 2>"$home/err")"
rc=$?
[ $rc -eq 0 ] || fail "--help exited with $rc: $(cat "$home/err")"
case "$out" in
  "Usage: orbvault [--help | --version]"*) ;;
  *) fail "--help printed '$out'" ;;
esac
for word in "$version" "--version" "Alt" "Ctrl+Q" "XDG_CONFIG_HOME"; do
  grep -qF -- "$word" <<<"$out" || fail "--help does not mention $word"
done
[ ! -s "$home/err" ] || fail "--help wrote to stderr: $(cat "$home/err")"
# Neither touched the settings.
[ -z "$(find "$home" -type f ! -name err)" ] || fail "an option wrote files: $(find "$home" -type f)"
echo "command line info passed"
