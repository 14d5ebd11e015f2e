#!/usr/bin/env bash
# The Windows build's program under Wine leaving and getting back the keyboard, on the display
# tests/xvfb/run.sh provides, without a window manager: a pull-down open when another
# program's window takes the keyboard closes, as the headless driver's picture of the same
# has it; a click on the frame brings the program back (Wine activates on a click where no
# window manager says so), and its keys work again: Exit ends it with status 0.
#
#   wine_deactivation.sh TWIRLY_EXE TWIRLY_SNAPSHOT PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
display_require xdotool xmessage /usr/bin/import /usr/bin/compare
exe=$1
snapshot=$2
wine_setup "$exe" "$3" 96
work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-wine-deactivation.XXXXXX")
other_pid=
finish() {
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null || true
  wine_finish
  rm -rf "$work"
}
trap finish EXIT

wine_start "$exe" "$work/stderr"
frame=$(wine_window '^Twirly$')
xvfb_focus "$frame"
read -r frame_x frame_y frame_w frame_h < <(xvfb_geometry "$frame")

xdotool key alt+b
xvfb_wait_idle "$wine_pid" "alt+b"
popup_open() { [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt 2 ]; }
display_wait_until "the pull-down to open" popup_open

# Another program's window takes the keyboard.
xmessage -geometry +0+0 other 2>/dev/null &
other_pid=$!
other=$(xvfb_find_window '^xmessage$')
xvfb_focus "$other"
"$snapshot" "$work/expected.png" alt+b deactivate
xvfb_expect_picture "$work/expected.png" "$frame" wine-deactivation \
  "the frame after the keyboard left"
echo "the keyboard left: the pull-down closed, the frame equals the headless picture"

# Back by a click on the drawing, then Exit by keys.
xvfb_focus "$frame"
xdotool mousemove $((frame_x + frame_w / 2)) $((frame_y + frame_h / 2)) click 1
xvfb_wait_idle "$wine_pid" "the click on the frame"
xdotool key alt+o x
display_expect_clean_exit "$wine_pid" "$work/stderr"
wine_pid=
echo "back by a click: Exit ended the program with status 0"
