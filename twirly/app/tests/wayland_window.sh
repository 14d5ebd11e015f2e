#!/usr/bin/env bash
# The program on the Wayland compositor tests/wayland/run.sh provides, used as a person
# would: the keyboard session of the X11 test, then the pull-downs opened and chosen by mouse,
# each under its title, and one taken away by a click outside the program. After each step
# every window shown (the main window, the dialog or message box, the pull-down) must equal
# the headless driver's picture after the same input. All the while the program has one
# thread and stays under 25 MB resident (under the sanitizers, whose shadow memory is
# theirs, only the thread is counted). With --no-pointer the seat has a keyboard alone, and the
# keyboard session is all there is. With --scale N the compositor's output has that scale and
# the references are the pictures at N times the plain density (with N times N the pixels,
# the memory goal is the plain density's alone).
#
#   wayland_window.sh [--no-pointer] [--sanitized] [--scale N] TWIRLY TWIRLY_SNAPSHOT
#                     VIRTUAL_INPUT
set -euo pipefail
devices=()
rss_limit_kb=25600
scale=1
while [ $# -gt 0 ]; do
  case $1 in
    --no-pointer) devices=(--no-pointer); shift ;;
    --scale) scale=$2; rss_limit_kb=; shift 2 ;;
    --sanitized) rss_limit_kb=; shift ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
display_require grim jq /usr/bin/compare
twirly=$(wl_private_copy "$1")
snapshot=$2
input=$(wl_private_copy "$3")

wl_work_dir twirly-wayland

wl_input_start "$input" "${devices[@]}"
[ ${#devices[@]} -gt 0 ] || wl_pointer_away
wl_start "$twirly" 2>"$work/stderr"
pid=$wl_started
frame_rect=$(wl_window_rect ".pid == $pid")
frame_id=$(wl_windows | jq -r "select(.pid == $pid) | .id" | head -n 1)
read -r frame_x frame_y _ _ <<<"$frame_rect"

# The newest dialog or message box: the window of the program that has the keyboard.
top=".pid == $pid and .id != $frame_id and .focused"

# The program's health in the middle of its work.
check_process() {
  local threads rss
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
  rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  [ "$threads" -eq 1 ] || display_fail "$threads threads after \"$1\""
  [ -z "$rss_limit_kb" ] || [ "$rss" -lt "$rss_limit_kb" ] ||
    display_fail "peak resident memory $rss kB after \"$1\""
}

# same RECT EXPECTED.png WHAT: the part of the output equals the picture.
same() {
  local crop=
  [ "$scale" -eq 1 ] || crop=crop
  wl_expect_picture "$1" "$2" "wayland-$step" "after \"${done_so_far[*]}\" ($3)" $crop
}

# same_window JQ-FILTER EXPECTED.png WHAT: the window the filter selects, once there is one,
# equals the picture.
same_window() {
  local crop=
  [ "$scale" -eq 1 ] || crop=crop
  wl_expect_window_picture "$1" "$2" "wayland-$step" "after \"${done_so_far[*]}\" ($3)" $crop
}

# spot FILE WHAT N...: the output point of "title N" or "item N" in a snapshot's spots, which
# are in the program's pixels, `scale` to each of the compositor's.
spot() {
  local x y
  read -r x y < <(awk -v what="$2" -v n="$3" '$1 == what && $2 == n { print $3, $4 }' "$1")
  [ -n "$x" ] || display_fail "the reference shows no $2 $3"
  echo "$((frame_x + x / scale)) $((frame_y + y / scale))"
}

done_so_far=()
step=0
expected=
# play WHAT INPUT...: the input on both sides, then the pictures compared. The program takes
# its input in the order the compositor has it and routes keys by its own focus, so the next
# input needs no wait for the last one's windows; a click on a pull-down's item comes in a
# step of its own, once the picture shows the pull-down.
play() {
  local what=$1 token x y
  shift
  for token in "$@"; do
    case $token in
      menu:*:*) read -r x y < <(spot "$expected.spots" item "${token##*:}") ;&
      menu:*)
        [ -n "${x:-}" ] || read -r x y < <(spot "$expected.spots" title "${token#menu:}")
        wl_click "$x" "$y"
        wl_pointer_away
        x= ;;
      outside) wl_click 5 5; wl_pointer_away ;;
      *) wl_key "$token" ;;
    esac
  done
  done_so_far+=("$@")
  step=$((step + 1))
  expected=$work/expected-$step.png
  "$snapshot" --dpi $((96 * scale)) "$expected" "${done_so_far[@]}"
  case $what in
    frame) same "$frame_rect" "$expected" "main window" ;;
    top)
      [ -f "$expected.top.png" ] || display_fail "after \"${done_so_far[*]}\" the reference has no dialog"
      same_window "$top" "$expected.top.png" "dialog" ;;
    popup)
      [ -f "$expected.popup.png" ] || display_fail "after \"${done_so_far[*]}\" the reference has no pull-down"
      local px py pw ph
      read -r px py pw ph < <(awk '$1 == "popup" { print $2, $3, $4, $5 }' "$expected.spots")
      local rect="$((frame_x + px / scale)) $((frame_y + py / scale))"
      rect+=" $(((pw + scale - 1) / scale)) $(((ph + scale - 1) / scale))"
      same "$rect" "$expected.popup.png" "pull-down"
      # The pull-down stands over the main window, in whole units of the compositor: at the
      # unit where it begins, its last column and row repeated up to the next.
      local padded=$expected.padded.png i
      cp "$expected.popup.png" "$padded"
      for ((i = pw; i % scale; i++)); do
        /usr/bin/convert "$padded" \( +clone -gravity East -crop 1x+0+0 +repage \) +append "$padded"
      done
      for ((i = ph; i % scale; i++)); do
        /usr/bin/convert "$padded" \( +clone -gravity South -crop x1+0+0 +repage \) -append "$padded"
      done
      /usr/bin/convert "$expected" "$padded" \
        -geometry "+$((px / scale * scale))+$((py / scale * scale))" -composite \
        "$expected.both.png"
      same "$frame_rect" "$expected.both.png" "main window under the pull-down" ;;
  esac
  check_process "${done_so_far[*]}"
  echo "step $step (${*:-start}, $what): the window equals the headless picture"
}

while IFS='|' read -r what keys; do
  read -r -a group <<<"$keys"
  play "$what" "${group[@]}"
done < <(grep -v '^#' "$here/keyboard_session.steps")

if [ ${#devices[@]} -eq 0 ]; then
  play popup menu:0
  # Over another title the pull-down changes, and the press on the open title closes it.
  play frame menu:1
  play popup menu:1
  play frame menu:1:2
  play popup menu:2
  play frame menu:2:13
  play popup menu:0
  play frame outside
fi

echo "after the session: $(awk '/^Threads:/ { print $2 }' "/proc/$pid/status") thread(s)," \
  "peak resident memory $(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status") kB"

# Closing the window ends the program with status 0 and nothing on standard error.
wl_key alt+o x
display_expect_clean_exit "$pid" "$work/stderr"
pid=
wl_input_end
