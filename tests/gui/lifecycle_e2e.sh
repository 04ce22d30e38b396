#!/usr/bin/env bash
# The real game's ways out, each from a fresh home that has accepted the agreement:
#   SIGTERM during a level, SIGINT and SIGHUP at the main menu: exit 0 with the session's values on disk;
#   the X display going away: exit 0 with the session's values on disk (on a private X server);
#   a second copy: exits 0 and brings the minimised first one back, one game window in all;
#   no OpenGL, no resource folder, a damaged resource: one message box, one line on stderr, exit 1.
# Usage: lifecycle_e2e.sh <orbvault executable>. Needs Xvfb, xdotool and openbox on $DISPLAY.
set -u
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the lifecycle run needs an X display and DISPLAY is not set (scripts/run-tests.sh starts one)"
  exit 77
fi
exe="$1"
work="$(mktemp -d /tmp/orbvault-lifecycle-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$home/out.log" ] && cat "$home/out.log" >&2; exit 1; }
# A fresh home that has accepted the agreement, with nothing else stored.
fresh_home() {
  home="$(mktemp -d "$work/home-XXXX")"
  mkdir -p "$home/.config" "$home/run"
  chmod 700 "$home/run"
  settings="$home/.config/net.amberlantern.OrbVault.conf"
  printf '[Registration]\nEulaVersion=1\n[Player]\nTutorialRun=1\n' >"$settings"
}
start() { # [env assignments...]
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" "$@" "$exe" >"$home/out.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
# wait_window NAME: the id of the first visible window with that title, within 30 s.
wait_window() {
  local id=""
  for _ in $(seq 1 300); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# wait_exit: sets rc to the game's exit code, within 30 s.
wait_exit() {
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; rc=$?; return 0; }
    sleep 0.1
  done
  fail "the game did not end"
}
keys() { xdotool key --delay 400 "$@"; sleep 0.5; }

# Signals: the session's values reach the file and the exit code is 0.
for case in "TERM level" "INT menu" "HUP menu"; do
  set -- $case
  fresh_home
  start
  game="$(wait_window "Orb Vault")" || fail "SIG$1: no game window"
  sleep 1
  if [ "$2" = level ]; then
    keys Return Return Return # Play, stage 1, level 1
    sleep 1
  fi
  kill -s "$1" "$pid"
  wait_exit
  [ "$rc" -eq 0 ] || fail "SIG$1 during the $2 ended the game with $rc"
  if [ "$2" = level ]; then
    grep -q '^SelectedLevel1=0$' "$settings" || fail "SIG$1 lost the session: $(cat "$settings")"
  fi
  grep -q '^EulaVersion=1$' "$settings" || fail "SIG$1 lost the agreement"
done

# A second copy raises the first and leaves.
fresh_home
start
first=$pid
game="$(wait_window "Orb Vault")" || fail "no game window for the first copy"
sleep 1
xdotool windowminimize "$game"
sleep 2
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" timeout 30 "$exe" >"$home/second.log" 2>&1
second_rc=$?
[ "$second_rc" -eq 0 ] || fail "the second copy ended with $second_rc"
kill -0 "$first" 2>/dev/null || fail "the first copy is gone"
shown=""
for _ in $(seq 1 100); do
  shown="$(xdotool search --onlyvisible --name '^Orb Vault$' 2>/dev/null | wc -l)"
  [ "$shown" -eq 1 ] && break
  sleep 0.1
done
[ "$shown" -eq 1 ] || fail "$shown game windows after the second start"
kill -s TERM "$first"
wait_exit
[ "$rc" -eq 0 ] || fail "the first copy ended with $rc"

# The display goes away: on an X server of our own, which is then killed.
for n in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 1 100); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done
fresh_home
DISPLAY=":$n" start
for _ in $(seq 1 300); do
  DISPLAY=":$n" xdotool search --onlyvisible --name '^Orb Vault$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
DISPLAY=":$n" xdotool key --delay 400 Return Return Return
sleep 1.5
kill "$xvfb"
wait_exit
[ "$rc" -eq 0 ] || fail "losing the display ended the game with $rc"
grep -q '^SelectedLevel1=0$' "$settings" || fail "losing the display lost the session: $(cat "$settings")"

# Start-up failures: a message box and one line on stderr, then exit code 1.
prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share"
cp "$exe" "$prefix/bin/orbvault"
resources="$(dirname "$exe")/../share/orbvault"
expect_failure() { # what, stderr pattern, env...
  local what="$1" pattern="$2"
  shift 2
  fresh_home
  start "$@"
  local box
  box="$(wait_window "Orb Vault")" || fail "$what: no message box"
  sleep 0.5
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  wait_exit
  [ "$rc" -eq 1 ] || fail "$what: exit code $rc"
  [ "$(grep -c '^orbvault: ' "$home/out.log")" -eq 1 ] || fail "$what: not one line on stderr"
  grep -q "^orbvault: .*$pattern" "$home/out.log" || fail "$what: the message does not say $pattern"
}
expect_failure "no OpenGL" "OpenGL" GALLIUM_DRIVER=nonexistent MESA_LOADER_DRIVER_OVERRIDE=nonexistent
exe="$prefix/bin/orbvault"
expect_failure "no resource folder" "resource folder"
cp -r "$resources" "$prefix/share/orbvault"
echo "not a picture" >"$prefix/share/orbvault/button_normal.png"
expect_failure "a damaged resource" "button_normal.png"
echo "lifecycle passed"
