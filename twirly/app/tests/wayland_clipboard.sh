#!/usr/bin/env bash
# The options dialog's entry fields and the seat's selections on the compositor
# tests/wayland/run.sh provides, against wl-copy and wl-paste (another client): Ctrl+C puts
# the selected number on the clipboard, Shift+Insert and Ctrl+V type what another client
# copied, a text selected with the keyboard becomes the primary selection, the clipboard
# still holds the program's text after the dialog has closed, and a paste from an owner that
# never answers holds up the keyboard only for a while.
#
#   wayland_clipboard.sh TWIRLY VIRTUAL_INPUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
display_require jq wl-copy wl-paste
twirly=$(wl_private_copy "$1")
input=$(wl_private_copy "$2")
wl_work_dir twirly-clipboard

# expect_selection WHAT EXPECTED [--primary]: the selection holds EXPECTED, once the program
# has handled the keys before (waits up to the timeout).
expect_selection() {
  local what=$1 expected=$2 got=
  shift 2
  for _ in $(seq $((display_timeout * 20))); do
    got=$(wl_as_user timeout 2 wl-paste --no-newline "$@" 2>/dev/null) || got=
    [ "$got" = "$expected" ] && { echo "$what: \"$got\""; return 0; }
    sleep 0.05
  done
  display_fail "$what: expected \"$expected\" on the ${1:-clipboard}, got \"$got\""
}

wl_input_start "$input" --no-pointer
wl_start "$twirly" 2>"$work/stderr"
pid=$wl_started
frame_id=
for _ in $(seq $((display_timeout * 20))); do
  frame_id=$(wl_windows | jq -r "select(.pid == $pid) | .id" | head -n 1)
  [ -n "$frame_id" ] && break
  sleep 0.05
done
[ -n "$frame_id" ] || display_fail "the program's window did not appear"
# The dialog has the keyboard once it is the program's focused window besides the frame.
wait_for_dialog() {
  wl_window_rect ".pid == $pid and .id != $frame_id and .focused" >/dev/null
}

# The options dialog opens with "50" selected in its first field.
wl_key alt+o n
wait_for_dialog
wl_key ctrl+c
expect_selection "copied with Ctrl+C" 50

# Another client's text, typed over the selection and held to the field's two characters.
wl_as_user wl-copy -- "73x"
wl_key ctrl+v
wl_key shift+Home
expect_selection "the field after Ctrl+V, selected with Shift+Home" 73 --primary
wl_key ctrl+Insert
expect_selection "copied with Ctrl+Insert" 73

wl_as_user wl-copy -- "4"
wl_key Tab shift+Insert shift+Home ctrl+c
expect_selection "the divisor after Shift+Insert" 4

# The dialog goes; its text stays on the clipboard while the program runs.
wl_key Escape
for _ in $(seq $((display_timeout * 20))); do
  [ "$(wl_windows | jq -r "select(.pid == $pid) | .id" | wc -l)" -eq 1 ] && break
  sleep 0.05
done
expect_selection "the clipboard after the dialog closed" 4

# A clipboard owner that never hands its text over (a stopped wl-copy) holds up the paste,
# and the keys typed after it, only for a while: they then go on as if it held nothing.
wl_start wl-copy --foreground -- "never sent"
silent_pid=$wl_started
expect_selection "a silent owner's offer" "never sent"
kill -STOP "$silent_pid"
wl_key alt+o n
wait_for_dialog
wl_key ctrl+v End BackSpace 8 shift+Home
expect_selection "the keys after a paste that never came" 58 --primary
kill -KILL "$silent_pid"
wl_key Escape

wl_key alt+o x
display_expect_clean_exit "$pid" "$work/stderr"
pid=
