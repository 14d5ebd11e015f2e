#!/usr/bin/env bash
# The Windows build's program under Wine and the clipboard, against xclip (a program of the
# X display, to which Wine hands Windows' clipboard): Ctrl+C puts the options dialog's
# selected number on the clipboard, Ctrl+V types what xclip put there, and the clipboard still
# holds the program's text after the dialog has closed. Then Alt+F4, Windows' close (WM_CLOSE),
# ends the program with status 0.
#
#   wine_clipboard.sh TWIRLY_EXE PREFIX      (run under tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
display_require xdotool xclip
exe=$1
wine_setup "$exe" "$2" 96
work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-wine-clipboard.XXXXXX")
finish() {
  wine_finish
  rm -rf "$work"
}
trap finish EXIT

# expect_clipboard WHAT EXPECTED: the clipboard holds EXPECTED once the program has handled
# the keys before (waits up to the timeout).
expect_clipboard() {
  local got=
  for _ in $(seq $((display_timeout * 20))); do
    got=$(timeout 2 xclip -o -selection clipboard 2>/dev/null) || got=
    [ "$got" = "$2" ] && { echo "$1: \"$got\""; return 0; }
    sleep 0.05
  done
  display_fail "$1: expected \"$2\" on the clipboard, got \"$got\""
}

wine_start "$exe" "$work/stderr"
frame=$(wine_window '^Twirly$')
xvfb_focus "$frame"

# The options dialog opens with "50" selected in its first field.
xdotool key alt+o n
xvfb_wait_idle "$wine_pid" "alt+o n"
xdotool key ctrl+c
expect_clipboard "copied with Ctrl+C" 50

# xclip's text, typed over the selection and held to the field's two characters, then
# selected again and copied.
xvfb_offer clipboard UTF8_STRING 73x
xvfb_wait_idle "$wine_pid" "xclip's text"
xdotool key ctrl+v
xvfb_wait_idle "$wine_pid" "ctrl+v"
xdotool key shift+Home
xvfb_wait_idle "$wine_pid" "shift+Home"
xdotool key ctrl+Insert
expect_clipboard "the field after Ctrl+V, copied with Ctrl+Insert" 73

# Escape closes the dialog; what the program copied stays.
xdotool key Escape
xvfb_wait_idle "$wine_pid" "Escape"
expect_clipboard "after the dialog closed" 73

xdotool key alt+F4
display_expect_clean_exit "$wine_pid" "$work/stderr"
wine_pid=
echo "Alt+F4 ended the program with status 0"
