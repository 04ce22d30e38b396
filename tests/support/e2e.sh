# What the end-to-end scripts observe of the real game they run: its windows, its screen and its
# process, each waited for with a bound instead of for a fixed time. Sourced, not run. The script
# sets `work` (a scratch folder for screen grabs) and `pid` (the game's process) before using them;
# they act on $DISPLAY.

# wait_until SECONDS COMMAND...: runs the command until it succeeds; fails once SECONDS have passed.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

game_runs() { [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; }
game_ended() { ! game_runs; }
# wait_for SECONDS COMMAND...: as wait_until, and fails at once when the game has ended.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    game_runs || return 1
    sleep 0.1
  done
}
# wait_game_exit SECONDS: waits for the game to end and sets rc to its exit code; fails if it runs on.
wait_game_exit() {
  wait_until "$1" game_ended || return 1
  wait "$pid"
  rc=$?
  pid=""
}

# The visible window with exactly that title (the first, if several), or nothing.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window_named() { [ -n "$(window_named "$1")" ]; }
# The toolkit's windows of the game: the full-screen frame and, while one is up, a dialog (a menu,
# the agreement or a message box; the toolkit's 10 x 10 helper windows are none).
frame_window() { window_named "Orb Vault"; }
dialog_window() {
  local f w geo
  f="$(frame_window)"
  for w in $(xdotool search --onlyvisible --classname "^net.amberlantern.OrbVault$" 2>/dev/null); do
    [ "$w" = "$f" ] && continue
    geo="$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')"
    [ "$geo" = "10x10" ] && continue
    echo "$w"
    return
  done
}
have_dialog() { [ -n "$(dialog_window)" ]; }
no_dialog() { [ -z "$(dialog_window)" ]; }
# True when a dialog other than the one given is up, as when one menu replaces another.
another_dialog() {
  local d
  d="$(dialog_window)"
  [ -n "$d" ] && [ "$d" != "$1" ]
}
# Gives the window the keyboard and waits until the server says it has it.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null; }

# One picture of the screen for the readings below, in the X server's own dump format: grabbing
# stalls the game's frame loop, and the dump is quick where ImageMagick's import takes over a second.
grab() { xwd -root -silent >"$work/now.xwd" 2>/dev/null; }
# A digest of the part WxH+X+Y of the last grab, exact: it changes with any pixel.
region_digest() { convert "xwd:$work/now.xwd" -crop "$1" +repage -format '%#' info: 2>/dev/null; }
# A coarse digest of the whole screen: which screen is up, not what moves on it.
screen_digest() {
  grab
  convert "xwd:$work/now.xwd" -resize 32x24! -colorspace gray -threshold 40% -format '%#' info: 2>/dev/null
}
# The whole screen lit (not the black canvas between screens).
screen_lit() {
  grab
  [ "$(convert "xwd:$work/now.xwd" -format '%[fx:mean>0.02]' info: 2>/dev/null)" = 1 ]
}
# A screen other than the digest given, lit, the same in two readings: a screen that is done changing.
# (The black canvas between two screens can stay that long while the next one loads its pictures.)
screen_changed() {
  local a
  a="$(screen_digest)"
  [ "$a" != "$1" ] && screen_lit || return 1
  sleep 0.3
  [ "$(screen_digest)" = "$a" ]
}
screen_differs() { [ "$(screen_digest)" != "$1" ]; }
# No pixel of the screen changes in half a second: the game draws a still screen once, so a carousel
# is done turning. Its last steps are too small for the coarse digest, and the carousel remembers
# the entry in front only once the turn is done.
screen_still() {
  local a
  grab
  a="$(convert "xwd:$work/now.xwd" -format '%#' info: 2>/dev/null)"
  sleep 0.5
  grab
  [ "$(convert "xwd:$work/now.xwd" -format '%#' info: 2>/dev/null)" = "$a" ]
}
# wait_turned SECONDS DIGEST: until a carousel has turned away from that screen and stands still.
wait_turned() { wait_screen_change "$1" "$2" && wait_for "$1" screen_still; }
# wait_screen_change SECONDS DIGEST: until another screen than that is up and done changing.
wait_screen_change() { wait_for "$1" screen_changed "$2"; }
# wait_screen_differs SECONDS DIGEST: until the screen differs at all (a level moves all the time).
wait_screen_differs() { wait_for "$1" screen_differs "$2"; }

# The window that has the keyboard, as the X server says.
focused_window() { xdotool getwindowfocus 2>/dev/null; }
# A digest of the window's part of the screen, grabbed now; empty when the window is gone.
window_digest() {
  local geo
  geo="$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 0
  local WIDTH="" HEIGHT="" X="" Y=""
  eval "$(echo "$geo" | grep -E '^(WIDTH|HEIGHT|X|Y)=[0-9]+$')"
  [ -n "$WIDTH" ] || return 0
  grab
  region_digest "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
# A menu that is done coming up: the same dialog in two readings, with the keyboard, its picture unchanged
# between them. (A menu is built again when the game's window takes its final size after the menu came
# up, and a key sent to the first one is lost.) Sets `menu` to the dialog.
menu_settled() {
  local d a
  d="$(dialog_window)"
  [ -n "$d" ] && [ "$(focused_window)" = "$d" ] || return 1
  a="$(window_digest "$d")"
  [ -n "$a" ] || return 1
  sleep 0.4
  [ "$(dialog_window)" = "$d" ] && [ "$(focused_window)" = "$d" ] && [ "$(window_digest "$d")" = "$a" ] || return 1
  menu="$d"
}
# True when the window's picture differs from the digest given.
window_changed() { [ "$(window_digest "$1")" != "$2" ]; }
