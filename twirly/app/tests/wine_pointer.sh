#!/usr/bin/env bash
# The Windows build's program under Wine used with the pointer, on the display
# tests/xvfb/run.sh provides, without a window manager: a click on a title of the menu bar
# opens its pull-down, which equals the headless driver's picture of the same click; a click
# on an item picks it; the message box follows the pointer by its own title bar (Windows'
# move from a press there) and still equals the headless picture; Exit picked from the menu
# ends the program with status 0.
#
#   wine_pointer.sh TWIRLY_EXE TWIRLY_SNAPSHOT PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
display_require xdotool /usr/bin/import /usr/bin/compare
exe=$1
snapshot=$2
wine_setup "$exe" "$3" 96
work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-wine-pointer.XXXXXX")
finish() {
  wine_finish
  rm -rf "$work"
}
trap finish EXIT

wine_start "$exe" "$work/stderr"
frame=$(wine_window '^Twirly$')
xvfb_focus "$frame"
read -r frame_x frame_y _ _ < <(xvfb_geometry "$frame")

expect_picture() { # WHAT WINDOW EXPECTED.png
  xvfb_expect_picture "$3" "$2" wine-pointer "$1"
  echo "$1: the window equals the headless picture"
}
# spot FILE.spots WORDS...: the X Y after the words in the snapshot's spots.
spot() {
  local file=$1
  shift
  awk -v key="$*" 'index($0, key " ") == 1 { n = split(key, k, " "); print $(n + 1), $(n + 2) }' \
    "$file" | head -n 1
}
# The shown window of the program at X Y W H on the screen.
window_at() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    [ "$(xvfb_geometry "$w")" = "$1 $2 $3 $4" ] && { echo "$w"; return 0; }
  done
  return 1
}
click_frame() { # X Y (pixels of the frame, pull-downs included)
  xdotool mousemove $((frame_x + $1)) $((frame_y + $2)) click 1
  xvfb_wait_idle "$wine_pid" "the click at $1,$2"
}

# A click on "Background" opens its pull-down.
"$snapshot" "$work/background.png" menu:1
read -r x y < <(spot "$work/background.png.spots" title 1)
click_frame "$x" "$y"
read -r px py pw ph < <(awk '$1 == "popup" { print $2, $3, $4, $5 }' "$work/background.png.spots")
popup=
display_wait_until "the pull-down at $px,$py" eval 'popup=$(window_at $((frame_x + px)) $((frame_y + py)) $pw $ph)'
expect_picture "the pull-down opened by a click" "$popup" "$work/background.png.popup.png"

# A click on "Blue" picks it.
read -r x y < <(spot "$work/background.png.spots" item 1)
click_frame "$x" "$y"
"$snapshot" "$work/blue.png" menu:1 menu:1:1
expect_picture "the frame after Blue was clicked" "$frame" "$work/blue.png"

# The message box, moved by its title bar, keeps its picture.
xdotool key alt+o n
xvfb_wait_idle "$wine_pid" "alt+o n"
xdotool key 0 Return
xvfb_wait_idle "$wine_pid" "0 Return"
"$snapshot" "$work/message.png" menu:1 menu:1:1 alt+o n 0 Return
[ -f "$work/message.png.top.png" ] || display_fail "the reference has no message box"
read -r mw mh <<<"$(/usr/bin/convert "$work/message.png.top.png" -format '%w %h' info:)"
box=
find_box() {
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    read -r _ _ ww wh < <(xvfb_geometry "$w")
    [ "$ww $wh" = "$mw $mh" ] && { box=$w; return 0; }
  done
  return 1
}
display_wait_until "the message box" find_box
expect_picture "the message box" "$box" "$work/message.png.top.png"
read -r bx by _ _ < <(xvfb_geometry "$box")
xdotool mousemove $((bx + mw / 2)) $((by + 6))
xvfb_wait_idle "$wine_pid" "the pointer over the title bar"
xdotool mousedown 1
xvfb_wait_idle "$wine_pid" "the press on the title bar"
for _ in 1 2 3 4; do
  xdotool mousemove_relative -- 10 8
  xvfb_wait_idle "$wine_pid" "the pointer's move"
done
xdotool mouseup 1
moved() { [ "$(xvfb_geometry "$box")" = "$((bx + 40)) $((by + 32)) $mw $mh" ]; }
display_wait_until "the message box to follow the pointer by 40,32 from $bx,$by" moved
echo "the message box followed the pointer to $((bx + 40)),$((by + 32))"
expect_picture "the message box moved" "$box" "$work/message.png.top.png"
xdotool key Return
xvfb_wait_idle "$wine_pid" "Return"
xdotool key Escape
xvfb_wait_idle "$wine_pid" "Escape"

# Exit, the last item of "Options", picked by pointer.
"$snapshot" "$work/options.png" menu:1 menu:1:1 alt+o n 0 Return Return Escape menu:0
read -r x y < <(spot "$work/options.png.spots" title 0)
click_frame "$x" "$y"
read -r x y < <(awk '$1 == "item" { x = $3; y = $4 } END { print x, y }' "$work/options.png.spots")
click_frame "$x" "$y"
display_expect_clean_exit "$wine_pid" "$work/stderr"
wine_pid=
echo "Exit picked by pointer ended the program with status 0"
