#!/usr/bin/env bash
# The keyboard layout changes while the program runs, as a desktop's layout switch does: the
# program follows the server's new keymap, so that a mnemonic is the key that now prints its
# letter. Under Dvorak the O of "Options" is the key QWERTY prints S on, and the pull-down
# that Alt+O opens must equal the headless driver's after Alt+O.
#
#   layout_change.sh TWIRLY TWIRLY_SNAPSHOT      (run under tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool setxkbmap /usr/bin/import /usr/bin/compare
twirly=$1
snapshot=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-layout.XXXXXX")
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  setxkbmap us 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$window"

pulldown_shown() {
  pulldown=$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null |
    grep -vx "$window" | head -n 1) || true
  [ -n "$pulldown" ]
}
pressed=()
# The pull-down that is open, the picture to hold it against: the frame's pixels under it are
# the server's to make up.
expect_pulldown() { # what
  "$snapshot" "$work/expected.png" "${pressed[@]}"
  [ -f "$work/expected.png.popup.png" ] || display_fail "$1: the reference has no pull-down open"
  pulldown=
  display_wait_until "$1: a pull-down to open" pulldown_shown
  xvfb_expect_picture "$work/expected.png.popup.png" "$pulldown" layout-change \
    "$1 (the pull-down after: ${pressed[*]})"
}
expect_frame() { # what
  "$snapshot" "$work/expected.png" "${pressed[@]}"
  xvfb_expect_picture "$work/expected.png" "$window" layout-change "$1 (after: ${pressed[*]})"
}

# The server's notice of the new keymap reaches the program before the keys that follow it.
setxkbmap us -variant dvorak
xdotool key alt+o
pressed+=(alt+o)
expect_pulldown "Alt+O under Dvorak"
xdotool key Escape Escape
pressed+=(Escape Escape)
xvfb_wait_idle "$pid" "Escape Escape"
expect_frame "the menu closed"

setxkbmap us
xdotool key alt+b
pressed+=(alt+b)
expect_pulldown "Alt+B back under QWERTY"
echo "layout_change: all checks passed"
