#!/usr/bin/env bash
# What other clients do to the program's real windows on the display tests/xvfb/run.sh
# provides: one moves the frame, one takes the keyboard away while a pull-down is open, one
# closes a dialog and the message box by their own windows, one makes the frame narrower
# than its menu bar. After each, the windows stand where they should and their pixels equal
# the headless driver's picture of the same state.
#
#   host_window.sh TWIRLY TWIRLY_SNAPSHOT X11_CLOSE_REQUEST X11_OTHER_PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool /usr/bin/import /usr/bin/compare
twirly=$1
snapshot=$2
close_request=$3
other_program=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-host.XXXXXX")
pid=
other_pid=
finish() {
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$window"

# Everything done so far, in twirly_snapshot's words, for the reference picture.
done_so_far=()
step=0

keys() {
  local key
  for key in "$@"; do
    xdotool key --delay 20 "$key"
    # Each key's work (a pull-down or a dialog opening) lands before the next.
    xvfb_wait_idle "$pid" "$key"
  done
  done_so_far+=("$@")
}

# xdotool counts a window without a process id (the other program's) as the process's too.
other_window=none
visible_windows() {
  xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -cvx "$other_window" || true
}

shows_windows() { # COUNT
  [ "$(visible_windows)" -eq "$1" ]
}

wait_for_visible_windows() { # count what
  display_poll shows_windows "$1" ||
    display_fail "$2: timed out after $display_timeout s waiting for $1 windows shown; $(visible_windows) are"
}

shoot() { # WINDOW HEIGHT FILE.png: with HEIGHT, only the top HEIGHT rows
  xvfb_screenshot "$1" "$3"
  [ -z "$2" ] || xvfb_crop "$3" 0 0 10000 "$2" "$3"
}

# The window's pixels equal the reference for everything done so far: the main window
# ("frame") or the newest dialog ("top"); with HEIGHT, only its top HEIGHT rows (a window
# over the rest shows in a screenshot as whatever the server has there).
expect_picture() { # frame|top WINDOW WHAT [HEIGHT]
  step=$((step + 1))
  "$snapshot" "$work/expected-$step.png" "${done_so_far[@]}"
  local expected=$work/expected-$step.png
  [ "$1" = top ] && expected=$work/expected-$step.png.top.png
  [ -f "$expected" ] || display_fail "$3: the reference has no dialog"
  if [ -n "${4:-}" ]; then
    xvfb_crop "$expected" 0 0 10000 "$4" "$work/expected-$step-top.png"
    expected=$work/expected-$step-top.png
  fi
  display_shown="window $2"
  display_expect_picture "$expected" "host-window-$step" "$3" shoot "$2" "${4:-}"
  echo "$3: the window equals the headless picture"
}

expect_centred() { # INNER OUTER WHAT
  local ix iy iw ih ox oy ow oh dx dy
  read -r ix iy iw ih <<<"$(xvfb_geometry "$1")"
  read -r ox oy ow oh <<<"$(xvfb_geometry "$2")"
  dx=$(((ix + iw / 2) - (ox + ow / 2)))
  dy=$(((iy + ih / 2) - (oy + oh / 2)))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] ||
    display_fail "$3 at $ix,$iy ${iw}x$ih is not centred over $ox,$oy ${ow}x$oh"
  echo "$3: centred"
}

# Another client moves the frame; the dialogs and the message box open over where it is now.
xdotool windowmove --sync "$window" 40 30
read -r x y _ _ <<<"$(xvfb_geometry "$window")"
[ "$x $y" = "40 30" ] || display_fail "the frame stands at $x,$y after the move"
keys alt+o n
options=$(xvfb_focused_window_besides "$window")
expect_centred "$options" "$window" "options dialog"
# Each new window is told from the ones before it, which keep the keyboard until the program
# has read the keys.
keys 0 Return
box=$(xvfb_focused_window_besides "$window" "$options")
expect_centred "$box" "$options" "message box"
keys Return Escape alt+o b
expect_centred "$(xvfb_focused_window_besides "$window" "$options" "$box")" "$window" "about box"
keys Escape

# Another program takes the keyboard while a pull-down is open: the pull-down closes and the
# bar shows no highlight. Back in the program, the keyboard steers the menu again.
keys alt+b
wait_for_visible_windows 2 "pull-down opened"
"$other_program" >"$work/other" &
other_pid=$!
display_wait_for_line "$work/other" '^0x'
other_window=$(($(head -n 1 "$work/other")))
wait_for_visible_windows 1 "another program took the keyboard"
done_so_far+=(deactivate)
expect_picture frame "$window" "after turning to another program"
kill "$other_pid"
wait "$other_pid" 2>/dev/null || true
other_pid=
xvfb_focus "$window"
keys alt+f r
expect_picture frame "$window" "a colour picked on coming back"

# A close request on a dialog's own window acts as Esc: the dialog cancels, the message box
# gives its one answer and leaves the dialog open.
keys alt+o n
"$close_request" "$(xvfb_focused_window_besides "$window")"
wait_for_visible_windows 1 "the options dialog closed by its window"
done_so_far+=(close-top)
expect_picture frame "$window" "after the options dialog's window was closed"
keys alt+o n
options=$(xvfb_focused_window_besides "$window")
keys 0 Return
box=$(xvfb_focused_window_besides "$window" "$options")
"$close_request" "$box"
wait_for_visible_windows 2 "the message box closed by its window"
done_so_far+=(close-top)
expect_picture top "$(xvfb_focused_window_besides "$window")" "the dialog under the closed message box"
keys Escape

# Keys sent at once share their time stamps, which a driver guessing the host's auto-repeat
# from time stamps would take for a repeat; each key must still move.
for group in "alt+f Down Down Down Return" "F10 Right Down Down Down Down Return"; do
  read -r -a at_once <<<"$group"
  xdotool key --delay 0 "${at_once[@]}"
  done_so_far+=("${at_once[@]}")
  expect_picture frame "$window" "keys sent at once: $group"
done

# Narrower than its titles, the menu bar wraps into rows and the client gets the rest; each
# title opens its pull-down under itself.
xdotool windowsize --sync "$window" 120 400
done_so_far+=(size:120x400)
expect_picture frame "$window" "the frame 120 pixels wide"
keys alt+f
wait_for_visible_windows 2 "the Foreground pull-down opened"
# The bar's three rows of 20 pixels; the pull-down hangs from the lowest, at the frame's left.
expect_picture frame "$window" "the Foreground title highlighted in its row" 60
pulldown=$(xdotool search --onlyvisible --pid "$pid" --name . | grep -vx "$window" | head -n 1)
read -r px py _ _ <<<"$(xvfb_geometry "$pulldown")"
read -r fx fy _ _ <<<"$(xvfb_geometry "$window")"
[ "$px" -eq "$fx" ] && [ "$py" -ge $((fy + 60)) ] ||
  display_fail "the pull-down stands at $px,$py, the frame at $fx,$fy"
keys Escape Escape

# Exit still ends the program with status 0 and nothing on standard error.
keys alt+o
xdotool key x
display_wait_exit "$pid"
pid=
[ "$display_status" -eq 0 ] || display_fail "exit status $display_status"
[ ! -s "$work/stderr" ] || display_fail "standard error: $(cat "$work/stderr")"
