#!/usr/bin/env bash
# The options dialog's entry fields and the X selections on the display tests/xvfb/run.sh
# provides, against xclip (another client): Ctrl+C and Ctrl+Insert put the selected number
# on CLIPBOARD, Ctrl+V and Shift+Insert type what xclip holds, a text selected with the
# keyboard becomes PRIMARY, a middle click types PRIMARY where it points, Shift+Delete cuts,
# and CLIPBOARD still holds the program's text after the dialog has closed.
#
#   x11_clipboard.sh TWIRLY      (run under tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool xclip /usr/bin/import
twirly=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-clipboard.XXXXXX")
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# expect_selection WHAT SELECTION EXPECTED: the selection holds EXPECTED once the program has
# handled the keys before (waits up to the timeout).
expect_selection() {
  local got=
  for _ in $(seq $((display_timeout * 20))); do
    got=$(timeout 2 xclip -o -selection "$2" 2>/dev/null) || got=
    [ "$got" = "$3" ] && { echo "$1: \"$got\""; return 0; }
    sleep 0.05
  done
  display_fail "$1: expected \"$3\" in $2, got \"$got\""
}

"$twirly" 2>"$work/stderr" &
pid=$!
frame=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$frame"

# The options dialog opens with "50" selected in its first field.
xdotool key alt+o n
dialog=$(xvfb_focused_window_besides "$frame")
xdotool key ctrl+c
expect_selection "copied with Ctrl+C" clipboard 50

# xclip's text, typed over the selection and held to the field's two characters.
xvfb_offer clipboard UTF8_STRING 73x
xdotool key ctrl+v shift+Home
expect_selection "the field after Ctrl+V, selected with Shift+Home" primary 73
xdotool key ctrl+Insert
expect_selection "copied with Ctrl+Insert" clipboard 73

xvfb_offer clipboard UTF8_STRING 4
xdotool key Tab shift+Insert shift+Home
expect_selection "the divisor after Shift+Insert" primary 4
xdotool key shift+Delete
expect_selection "cut with Shift+Delete" clipboard 4

# A middle click at the left end of the first field types PRIMARY there: the first white
# block of 6 by 4 pixels in the dialog's picture (the bevels' white lines are one pixel) is
# the top left of that field's inside.
xvfb_screenshot "$dialog" "$work/dialog.png"
read -r field_x field_y < <(/usr/bin/convert "$work/dialog.png" -depth 8 txt:- | awk -F'[,: ]+' '
  /#FFFFFF / { white[$1 "," $2] = 1 }
  END {
    for (y = 0; y < 1000 && !found; y++)
      for (x = 0; x < 1000 && !found; x++) {
        if (!((x "," y) in white)) continue
        run = 1
        for (i = 0; i < 6 && run; i++)
          for (j = 0; j < 4 && run; j++) run = (x + i "," y + j) in white
        if (run) { print x + 1, y + 3; found = 1 }
      }
  }')
[ -n "${field_x:-}" ] || display_fail "no entry field in the dialog's picture"
xvfb_offer primary UTF8_STRING 9
xdotool key shift+Tab End BackSpace
xdotool mousemove --window "$dialog" "$field_x" "$field_y" click 2
xdotool key Home shift+End
expect_selection "the number after a middle click at its start" primary 97

# The dialog goes; its text stays on CLIPBOARD for other programs while the program runs.
xdotool key Escape
for _ in $(seq $((display_timeout * 20))); do
  xdotool getwindowname "$dialog" >/dev/null 2>&1 || break
  sleep 0.05
done
expect_selection "CLIPBOARD after the dialog closed" clipboard 4
[ "$(timeout 2 xclip -o -selection clipboard -t TARGETS | tr '\n' ' ')" = "TARGETS UTF8_STRING STRING " ] ||
  display_fail "CLIPBOARD is not served by the program"
kill "$pid"
pid=
[ ! -s "$work/stderr" ] || display_fail "the program wrote: $(cat "$work/stderr")"
