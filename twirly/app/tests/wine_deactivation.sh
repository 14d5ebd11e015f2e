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
same_picture() {
  xvfb_screenshot "$frame" "$work/actual.png" 2>/dev/null &&
    /usr/bin/compare -metric AE "$work/expected.png" "$work/actual.png" null: 2>"$work/diff"
}
if ! display_poll same_picture; then
  keep=${TWIRLY_TEST_PICTURES:-$PWD/test-pictures}
  mkdir -p "$keep"
  cp "$work/expected.png" "$keep/wine-deactivation-expected.png"
  cp "$work/actual.png" "$keep/wine-deactivation-actual.png" 2>/dev/null || true
  display_fail "the frame after the keyboard left does not equal the headless picture;" \
    "$(cat "$work/diff" 2>/dev/null) pixels differ (pictures in $keep)"
fi
echo "the keyboard left: the pull-down closed, the frame equals the headless picture"

# Back by a click on the drawing, then Exit by keys.
xvfb_focus "$frame"
xdotool mousemove $((frame_x + frame_w / 2)) $((frame_y + frame_h / 2)) click 1
xvfb_wait_idle "$wine_pid" "the click on the frame"
xdotool key alt+o x
display_wait_exit "$wine_pid"
wine_pid=
[ "$display_status" -eq 0 ] || { echo "exit status $display_status" >&2; exit 1; }
[ ! -s "$work/stderr" ] || { echo "standard error: $(cat "$work/stderr")" >&2; exit 1; }
echo "back by a click: Exit ended the program with status 0"
