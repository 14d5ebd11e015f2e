#!/usr/bin/env bash
# The program on a compositor that leaves the main window's decoration to it (the
# tests/wayland/run.sh compositor with a rule that makes the window decorate itself, and
# float): the window shows the program's own title bar and border, equal to the headless
# driver's picture with its own decorations, gray while another program has the keyboard and
# active again once it comes back; a drag of the title bar moves the window, a drag
# of its bottom-right corner resizes it and the picture follows; the message box moves by its
# own title bar; the close control ends the program with status 0.
#
#   wayland_decorations.sh TWIRLY TWIRLY_SNAPSHOT VIRTUAL_INPUT OTHER_PROGRAM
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

wl_work_dir twirly-decorations

wl_input_start "$input"
wl_pointer_away
wl_start "$twirly" 2>"$work/stderr"
pid=$wl_started
# sway applies its rules once the window is mapped: it first shows the window as it came,
# then leaves the decoration to it at the size it had; the window draws its own decorations
# within that size.
frame=".pid == $pid"
frame_rect=$(wl_window_rect "$frame")
read -r x y w h <<<"$frame_rect"
"$snapshot" --own-decorations "$work/opened.png" "size:${w}x$h"
wl_expect_window_picture "$frame" "$work/opened.png" decorations-opened "as opened"
frame_rect=$(wl_window_rect "$frame")
read -r x y w h <<<"$frame_rect"
echo "opened: ${w}x$h with the program's own title bar, the same pixels as headless"
grep -q '^titlebar ' "$work/opened.png.spots" || display_fail "the reference has no title bar"

# Another program's window, beside ours, takes the keyboard; closed, it gives it back.
wl_start "$other"
other_pid=$wl_started
wl_window_rect ".pid == $other_pid" >/dev/null
other_id=$(wl_windows | jq -r "select(.pid == $other_pid) | .id")
swaymsg "[con_id=$other_id] move position 0 0" >/dev/null
read -r _ _ other_w _ < <(wl_window_rect ".pid == $other_pid")
[ "$other_w" -le "$x" ] || display_fail "the other program's window would cover ours"
"$snapshot" --own-decorations "$work/inactive.png" "size:${w}x$h" deactivate
wl_expect_picture "$frame_rect" "$work/inactive.png" decorations-inactive \
  "another program has the keyboard"
swaymsg "[con_id=$other_id] kill" >/dev/null
display_expect_clean_exit "$other_pid" /dev/null
wl_expect_picture "$frame_rect" "$work/opened.png" decorations-active "the keyboard came back"
echo "another program took the keyboard: the title bar inactive; it came back: active again"

# spot NAME: the output point of the snapshot's "NAME X Y".
spot() {
  local sx sy
  read -r sx sy < <(awk -v what="$1" '$1 == what { print $2, $3 }' "$work/opened.png.spots")
  [ -n "$sx" ] || display_fail "the reference shows no $1"
  echo "$((x + sx)) $((y + sy))"
}

read -r tx ty < <(spot titlebar)
wl_drag "$frame" move "$tx" "$ty" -200 -100
wl_rect_becomes "$frame" "$((x - 200)) $((y - 100)) $w $h" "after a drag of the title bar"
x=$((x - 200)) y=$((y - 100))
wl_expect_picture "$x $y $w $h" "$work/opened.png" decorations-moved "moved"
echo "title bar dragged by -200,-100: the window moved so"

# picture_at WIDTH HEIGHT FILE: the headless picture of the window at that size.
picture_at() {
  "$snapshot" --own-decorations "$3" "size:${1}x$2"
}
wl_drag "$frame" resize $((x + w - 1)) $((y + h - 1)) 120 60 picture_at
# The compositor sizes by where the pointer went, to a unit or so: the window grows by about
# the drag, and keeps its top-left corner.
read -r nx ny nw nh < <(wl_window_rect "$frame")
wl_near "$nw" $((w + 120)) && wl_near "$nh" $((h + 60)) ||
  display_fail "a drag of the bottom-right corner by 120,60 made ${w}x$h ${nw}x$nh"
[ "$nx $ny" = "$x $y" ] || display_fail "the resize moved the window to $nx,$ny from $x,$y"
w=$nw h=$nh
picture_at "$w" "$h" "$work/resized.png"
wl_expect_picture "$x $y $w $h" "$work/resized.png" decorations-resized "resized by its corner"
echo "bottom-right corner dragged by 120,60: now ${w}x$h, the same pixels as headless"

# The message box (a field of the options dialog left at 0) over the main window, once it
# shows what the headless driver's does: a drag of its title bar (under its border of 3)
# moves it.
frame_id=$(wl_windows | jq -r "select(.pid == $pid) | .id" | head -n 1)
wl_key alt+o n 0 Return
"$snapshot" --own-decorations "$work/box.png" "size:${w}x$h" alt+o n 0 Return
[ -f "$work/box.png.top.png" ] || display_fail "the reference has no message box"
box=".pid == $pid and .id != $frame_id and .focused and .name == \"TWIRLY\""
wl_expect_window_picture "$box" "$work/box.png.top.png" decorations-box "the message box"
read -r bx by bw bh < <(wl_window_rect "$box")
wl_drag "$box" move $((bx + bw / 2)) $((by + 12)) -150 -80
wl_rect_becomes "$box" "$((bx - 150)) $((by - 80)) $bw $bh" \
  "after a drag of the message box's title bar"
echo "message box's title bar dragged by -150,-80: the message box moved so"
wl_key Return Escape

# The close control, at the right end of the title bar, where the headless one is.
read -r cx cy < <(awk '$1 == "close" { print $2, $3 }' "$work/resized.png.spots")
wl_click $((x + cx)) $((y + cy))
display_expect_clean_exit "$pid" "$work/stderr"
pid=
echo "close control: status 0"
wl_input_end
