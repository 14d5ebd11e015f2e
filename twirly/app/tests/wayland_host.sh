#!/usr/bin/env bash
# What the compositor does to the program's windows, on the compositor tests/wayland/run.sh
# provides with its own tiling: the main window takes the size it is given (the whole
# output), the dialog and the message box float above it at their own size, the compositor's
# close of either is their Cancel or their button, another program taking the keyboard ends
# menu mode, and the compositor's close of the main window ends the program. After each step
# the window equals the headless driver's picture of the same state.
#
#   wayland_host.sh TWIRLY TWIRLY_SNAPSHOT VIRTUAL_INPUT OTHER_PROGRAM
#
# OTHER_PROGRAM is a Wayland client that shows a window (of app id "minimal-wayland", which
# the compositor should float) until it is closed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
display_require grim jq /usr/bin/compare
twirly=$(wl_private_copy "$1")
snapshot=$2
input=$(wl_private_copy "$3")
other=$(wl_private_copy "$4")

wl_work_dir twirly-host

wl_input_start "$input"
wl_pointer_away
wl_start "$twirly" 2>"$work/stderr"
pid=$wl_started
frame_rect=$(wl_window_rect ".pid == $pid")
frame_id=$(wl_windows | jq -r "select(.pid == $pid) | .id" | head -n 1)
read -r _ _ frame_width frame_height <<<"$frame_rect"
[ "$frame_width" -gt 640 ] || display_fail "the main window does not fill the output: $frame_rect"

# The dialog or message box that has the keyboard.
top=".pid == $pid and .id != $frame_id and .focused"
top_id() {
  wl_window_rect "$top" >/dev/null
  wl_windows | jq -r "select($top) | .id" | head -n 1
}

# same RECT EXPECTED.png WHAT: the part of the output equals the picture.
same() {
  wl_expect_picture "$1" "$2" wayland-host "after \"${done_so_far[*]}\" ($3)"
}

# The headless reference starts from the size the compositor gave.
done_so_far=("size:${frame_width}x$frame_height")
# check WHAT: the main window ("frame") or the dialog ("top") against the reference.
check() {
  "$snapshot" "$work/expected.png" "${done_so_far[@]}"
  if [ "$1" = top ]; then
    [ -f "$work/expected.png.top.png" ] || display_fail "after \"${done_so_far[*]}\" the reference has no dialog"
    wl_expect_window_picture "$top" "$work/expected.png.top.png" wayland-host \
      "after \"${done_so_far[*]}\" (dialog)"
  else
    same "$frame_rect" "$work/expected.png" "main window"
  fi
  echo "${done_so_far[*]}: the $1 window equals the headless picture"
}

check frame
for keys in "alt+o n" "alt+o b"; do
  read -r -a group <<<"$keys"
  wl_key "${group[@]}"
  done_so_far+=("${group[@]}")
  check top
  # The compositor's close of the dialog or message box (its title bar's, or a key of its own).
  swaymsg "[con_id=$(top_id)] kill" >/dev/null
  done_so_far+=(close-top)
  check frame
done

# Menu mode, and another program takes the keyboard; it closes again and leaves the menu bar
# as the headless driver's deactivation does. The program hears of the other one only while
# it has the keyboard: so it is closed once the menu bar (above the other program's window)
# shows that.
wl_key F10
wl_start "$other"
other_pid=$wl_started
wl_window_rect ".pid == $other_pid and .focused" >/dev/null
other_id=$(wl_windows | jq -r "select(.pid == $other_pid) | .id")
done_so_far+=(F10 deactivate)
"$snapshot" "$work/expected.png" "${done_so_far[@]}"
read -r fx fy _ _ <<<"$frame_rect"
/usr/bin/convert "$work/expected.png" -crop "${frame_width}x40+0+0" +repage "$work/menu-bar.png"
wl_expect_picture "$fx $fy $frame_width 40" "$work/menu-bar.png" wayland-host \
  "another program has the keyboard (the menu bar)"
swaymsg "[con_id=$other_id] kill" >/dev/null
display_expect_clean_exit "$other_pid" /dev/null
check frame

# The compositor's close of the main window: the program ends as by Exit.
swaymsg "[con_id=$frame_id] kill" >/dev/null
display_expect_clean_exit "$pid" "$work/stderr"
pid=
echo "the close of the main window ended the program with status 0"
wl_input_end
