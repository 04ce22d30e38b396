#!/usr/bin/env bash
# --help and --version answer and exit 0 without a display (the toolkit is never started), with the
# project's version; any other argument is refused with the usage on stderr and exit code 2, display
# or not, and the game does not start.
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
# In the desktop's language where there is a catalogue for it, as gettext reads the variables; the
# options, the version and the file names stay as they are. A plain locale is English.
english="$(LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=C run --help 2>/dev/null)"
[ "$english" = "$out" ] || fail "--help under LANG=C differs from the plain run: '$english'"
german="$(LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=de_DE.UTF-8 run --help 2>"$home/err")"
case "$german" in
  "Aufruf: orbvault [--help | --version]"*) ;;
  *) fail "--help under LANG=de_DE.UTF-8 printed '$german'" ;;
esac
for word in "$version" "--version" "Strg+Q" "XDG_CONFIG_HOME" "net.amberlantern.OrbVault.conf" "Vollbild"; do
  grep -qF -- "$word" <<<"$german" || fail "the German --help does not mention $word"
done
[ ! -s "$home/err" ] || fail "the German --help wrote to stderr: $(cat "$home/err")"
german="$(LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=de_DE.UTF-8 run --bogus 2>&1 >/dev/null)"
grep -qx "orbvault: unbekannte Option '--bogus'" <<<"$german" || fail "the German refusal said: $german"
rm -f "$home/err"
# Unknown options and stray arguments: one "orbvault: " line naming it, the usage, exit 2, nothing
# on stdout. With a display set (even one that does not exist) the game must not start either.
for args in "--bogus" "-x" "level3" "--help --bogus" "--version extra"; do
  for display in none ":999"; do
    if [ "$display" = none ]; then
      out="$(run $args 2>"$home/err")"
    else
      out="$(env DISPLAY="$display" HOME="$home" XDG_CONFIG_HOME="$home/.config" timeout 10 "$exe" $args 2>"$home/err")"
    fi
    rc=$?
    [ $rc -eq 2 ] || fail "'$args' (display $display) exited with $rc: $(cat "$home/err")"
    [ -z "$out" ] || fail "'$args' printed on stdout: $out"
    head -n1 "$home/err" | grep -qE "^orbvault: (unknown option|unexpected argument) '" ||
      fail "'$args' said: $(cat "$home/err")"
    grep -qx "Usage: orbvault \[--help | --version\]" "$home/err" || fail "'$args' gave no usage: $(cat "$home/err")"
    # Every line is ours: nothing from the toolkit.
    [ "$(grep -vcE '^(orbvault: |Usage: orbvault|Try .orbvault --help)' "$home/err")" -eq 0 ] ||
      fail "'$args' printed someone else's lines: $(cat "$home/err")"
  done
done

# None touched the settings.
[ -z "$(find "$home" -type f ! -name err)" ] || fail "an option wrote files: $(find "$home" -type f)"
echo "command line info passed"
