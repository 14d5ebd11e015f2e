#!/usr/bin/env bash
# Pull-downs opened by keyboard on a real window over a resting pointer, on the display
# tests/xvfb/run.sh provides. The pointer is parked where the Background pull-down opens;
# the server reports it to each pull-down that appears under it, and the keyboard's item must
# still be the one chosen, until the pointer really moves. After each choice the window's
# pixels must equal the headless driver's picture after keys alone.
#
#   resting_pointer.sh [--dpi N] TWIRLY TWIRLY_SNAPSHOT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool /usr/bin/import /usr/bin/compare
density=()
if [ "${1:-}" = --dpi ]; then
  display_require xrdb
  printf 'Xft.dpi:\t%s\n' "$2" | xrdb -merge
  density=(--dpi "$2")
  shift 2
fi
twirly=$1
snapshot=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-resting.XXXXXX")
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$window"
read -r frame_x frame_y _ _ <<<"$(xvfb_geometry "$window")"

# Where the items of the Background pull-down stand, in pixels of the main window.
"$snapshot" "${density[@]}" "$work/open.png" alt+b
item_spot() { # INDEX: "X Y" on the screen
  local x y
  read -r x y < <(awk -v i="$1" '$1 == "item" && $2 == i { print $3, $4 }' "$work/open.png.spots")
  [ -n "$x" ] || display_fail "the reference shows no item $1 of the Background pull-down"
  echo "$((frame_x + x)) $((frame_y + y))"
}

visible_windows() {
  xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | wc -l
}
shows_windows() { # COUNT
  [ "$(visible_windows)" -eq "$1" ]
}
wait_for_visible_windows() { # COUNT WHAT
  display_poll shows_windows "$1" ||
    display_fail "$2: timed out after $display_timeout s waiting for $1 windows shown; $(visible_windows) are"
}

keys_so_far=()
keys() {
  local key
  for key in "$@"; do
    xdotool key --delay 20 "$key"
    xvfb_wait_idle "$pid" "$key" # each key's work (a pull-down opening) lands before the next
  done
  keys_so_far+=("$@")
}

# Parks the pointer over an item's place and lets the program see it there.
park() { # INDEX
  local x y
  read -r x y <<<"$(item_spot "$1")"
  xdotool mousemove --sync "$x" "$y"
  xvfb_wait_idle "$pid" "the pointer's move to $x,$y"
}

step=0
# The main window ("frame") or the open pull-down ("popup") equals the headless picture after
# the keys so far.
expect_picture() { # frame|popup WHAT
  step=$((step + 1))
  "$snapshot" "${density[@]}" "$work/expected-$step.png" "${keys_so_far[@]}"
  local expected=$work/expected-$step.png shown=$window
  if [ "$1" = popup ]; then
    expected=$work/expected-$step.png.popup.png
    [ -f "$expected" ] || display_fail "$2: the reference has no pull-down open"
    shown=$(xdotool search --onlyvisible --pid "$pid" --name . | grep -vx "$window" | head -n 1)
  fi
  xvfb_expect_picture "$expected" "$shown" "resting-pointer-$step" \
    "$2 (the $1 after keys \"${keys_so_far[*]}\")"
  echo "$2: the $1 equals the headless picture after keys \"${keys_so_far[*]}\""
}

# Over Pink (first column) and over Dark Green (second column): Enter takes the first item.
pink=3
dark_green=12
park "$pink"
keys alt+b
wait_for_visible_windows 2 "Alt+B opened the pull-down over Pink"
expect_picture popup "Alt+B over a resting Pink"
keys Return
wait_for_visible_windows 1 "Enter closed the pull-down"
expect_picture frame "Alt+B, Enter over a resting Pink"

park "$dark_green"
keys F10 Right Down
wait_for_visible_windows 2 "F10, Right, Down opened the pull-down over Dark Green"
expect_picture popup "F10, Right, Down over a resting Dark Green"
keys Down Return
wait_for_visible_windows 1 "Enter closed the pull-down"
expect_picture frame "F10, Right, Down, Down, Enter over a resting Dark Green"

# A pull-down opened in another one's place appears under the pointer too.
keys alt+f
wait_for_visible_windows 2 "Alt+F opened the Foreground pull-down"
keys Left
expect_picture popup "Alt+F, Left over a resting Dark Green"
keys Return
wait_for_visible_windows 1 "Enter closed the pull-down"
expect_picture frame "Alt+F, Left, Enter over a resting Dark Green"

# A real move, however small, hovers the item under the pointer.
park "$pink"
keys alt+b
wait_for_visible_windows 2 "Alt+B opened the pull-down over Pink"
xdotool mousemove_relative --sync 1 0
# The headless reference reaches Pink by keys.
keys_so_far+=(Down Down Down)
expect_picture popup "a move over Pink"
keys Return
wait_for_visible_windows 1 "Enter closed the pull-down"
expect_picture frame "a move over Pink, then Enter"

keys alt+o
xdotool key x
display_wait_exit "$pid"
pid=
[ "$display_status" -eq 0 ] || display_fail "exit status $display_status"
[ ! -s "$work/stderr" ] || display_fail "standard error: $(cat "$work/stderr")"
