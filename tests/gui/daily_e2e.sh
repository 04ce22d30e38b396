#!/usr/bin/env bash
# The daily level in the real game, from fresh homes that have accepted the agreement:
#   two homes on the same date and difficulty open the same daily level from the stage carousel
#   (the same header and level hash in the recording each writes as it starts);
#   the first one wins it, with every star set free two seconds in by the test-only
#   ORBVAULT_TEST_FREE_STARS_AFTER, and is killed with SIGKILL as soon as the win and the day's
#   best run are on disk, on the stage screen it went back to;
#   started again, the streak, today's best time, the statistics and the day's best run are still
#   there, nothing is offered to continue, and the daily card shows "Watch best run", which the
#   card of the home without a run does not.
# Usage: daily_e2e.sh <orbvault executable>. Needs an X display (scripts/run-tests.sh starts one),
# xdotool, xwd and ImageMagick.
set -u
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the daily run needs an X display and DISPLAY is not set (scripts/run-tests.sh starts one)"
  exit 77
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/e2e.sh"
exe="$1"
work="$(mktemp -d /tmp/orbvault-daily-XXXXXX)"
pid=""
pids=()
step="start"
home=""
settings=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

begin() {
  step="$1"
  echo "[$SECONDS s] $step"
}
fail() {
  echo "FAILED at step '$step': $*" >&2
  import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" /tmp/orbvault-daily-failure.png \
    && echo "screen: /tmp/orbvault-daily-failure.png" >&2
  [ -f "$settings" ] && { echo "settings file:" >&2; cat "$settings" >&2; }
  [ -f "$home/out.log" ] && cat "$home/out.log" >&2
  exit 1
}
# A fresh home that has accepted the agreement, with nothing else stored.
fresh_home() {
  home="$work/$1"
  mkdir -p "$home/.config" "$home/run"
  chmod 700 "$home/run"
  settings="$home/.config/net.amberlantern.OrbVault.conf"
  recordings="$home/.local/share/orbvault"
  printf '[Registration]\nEulaVersion=1\n[Player]\nTutorialRun=1\n' >"$settings"
}
use_home() {
  home="$work/$1"
  settings="$home/.config/net.amberlantern.OrbVault.conf"
  recordings="$home/.local/share/orbvault"
}
start() { # [env assignments...]
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/run" "$@" "$exe" >"$home/out.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
setting() { # group key
  awk -v g="[$1]" -v k="$2=" '/^\[/ { in_group = ($0 == g); next }
      in_group && index($0, k) == 1 { print substr($0, length(k) + 1); exit }' "$settings" 2>/dev/null
}
setting_is() { [ "$(setting "$1" "$2")" = "$3" ]; }
expect_setting() { # group key value
  local v
  v="$(setting "$1" "$2")"
  [ "$v" = "$3" ] || fail "$1/$2 is '$v', expected '$3'"
}
# The key of the ring slot of the daily results that holds the day given ("Day17" holds it, then
# "Time17" is its best time), or nothing.
slot_of_day() {
  awk -v d="$1" '/^\[/ { in_group = ($0 == "[Daily/Medium]"); next }
      in_group && /^Day[0-9]+=/ { split($0, kv, "="); if (kv[2] == d) { print substr(kv[1], 4); exit } }' "$settings"
}
main_menu_up() { has_window_named "Orb Vault" && have_dialog; }
wait_exit() {
  wait_game_exit 30 || fail "the game did not end"
  [ "$rc" -eq 0 ] || fail "the game ended with status $rc"
}
# The region of "Watch best run" below Abort and Continue on a 1024 x 768 screen.
watch_region="114x29+455+730"
# From the main menu to the stage carousel with the daily card in front: Play, then four turns
# right from stage 1.
to_daily_card() {
  focus "$(dialog_window)"
  xdotool key Return # Play
  wait_for 15 no_dialog && wait_for 10 screen_lit || fail "no stage screen"
  focus "$(frame_window)"
  local shown turn
  for turn in 1 2 3 4; do
    shown="$(screen_digest)"
    xdotool key Right
    wait_turned 10 "$shown" || fail "the carousel did not turn ($turn)"
  done
}
# The header and first chunk of the level's recording: its identity, its generator and the hash of
# the level as built.
level_start() { head -c 1077 "$recordings/interrupted.ovrec" 2>/dev/null | sha256sum | cut -d' ' -f1; }
recording_started() { [ "$(stat -c %s "$recordings/interrupted.ovrec" 2>/dev/null || echo 0)" -ge 1077 ]; }
# The win is saved, and then the day's best run.
won_on_disk() { setting_is Daily/Medium Streak 1 && [ -f "$recordings/best-daily-1-$today.ovrec" ]; }

command -v xdotool >/dev/null || fail "xdotool is missing"
command -v xwd >/dev/null || fail "xwd (x11-apps) is missing"
command -v convert >/dev/null || fail "ImageMagick is missing"
[ -x "$exe" ] || fail "no game at $exe"
today=$(($(date -u +%s) / 86400))

# ---- The first home: open the daily from the carousel and win it ----
begin "first home: daily card"
fresh_home first
start ORBVAULT_TEST_FREE_STARS_AFTER=2
wait_for 30 main_menu_up || fail "no main menu"
to_daily_card
grab
no_run_watch="$(region_digest "$watch_region")"
begin "first home: the daily level"
xdotool key Return
wait_for 10 recording_started || fail "the daily level did not start recording"
first_level="$(level_start)"
begin "first home: won"
wait_for 60 won_on_disk || fail "the daily level was not won"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""

# ---- The second home: the same daily level ----
begin "second home: the same daily level"
fresh_home second
start
wait_for 30 main_menu_up || fail "no main menu"
to_daily_card
xdotool key Return
wait_for 10 recording_started || fail "the daily level did not start recording"
[ "$(level_start)" = "$first_level" ] || fail "the two homes opened different daily levels"
kill -TERM "$pid"
wait_exit

# ---- The first home again: everything of the win survived the kill ----
begin "first home after the kill: settings"
use_home first
[ -e "$recordings/interrupted.ovrec" ] && fail "the won level is still there to be continued"
[ -f "$recordings/best-daily-1-$today.ovrec" ] || fail "no best run kept for today"
expect_setting Daily/Medium Streak 1
expect_setting Daily/Medium LongestStreak 1
expect_setting Daily/Medium LastWon "$today"
slot="$(slot_of_day "$today")"
[ -n "$slot" ] || fail "no daily result for today"
best="$(setting Daily/Medium "Time$slot")"
[ "${best:-0}" -gt 0 ] || fail "today's best time is '$best'"
expect_setting Stats/Medium LevelsWon 1
begin "first home after the kill: the daily card"
start
wait_for 30 main_menu_up || fail "no main menu after the kill"
to_daily_card
grab
[ "$(region_digest "$watch_region")" != "$no_run_watch" ] || fail "no \"Watch best run\" on the daily card"
[ "$(convert "xwd:$work/now.xwd" -crop "$watch_region" -colorspace gray -format '%[fx:mean>0.1]' info: 2>/dev/null)" = 1 ] \
  || fail "the watch button's place is dark"
shown="$(screen_digest)"
xdotool key Escape
wait_for 15 main_menu_up || fail "the main menu did not come back"
focus "$(dialog_window)"
xdotool key Escape
wait_exit
expect_setting Daily/Medium Streak 1
[ "$(setting Daily/Medium "Time$slot")" = "$best" ] || fail "today's best time changed"
echo "daily end-to-end: passed"
