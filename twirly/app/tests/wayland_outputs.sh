#!/usr/bin/env bash
# The program following its window from output to output on the compositor tests/wayland/run.sh
# provides, with a second output of scale 2 plugged in while the program runs: moved there,
# the window repaints at twice the plain density, and its dialog and pull-down open there at
# it too; moved back, the plain density returns. After each step the window equals the
# headless driver's picture after the same input and the same changes of density. With
# --tiled the compositor sizes the main window (it fills each output, in its units), so the
# reference takes the same sizes.
#
#   wayland_outputs.sh [--tiled] TWIRLY TWIRLY_SNAPSHOT VIRTUAL_INPUT
#
# The compositor's configuration names the second output: HEADLESS-2 at scale 2, right of the
# first.
set -euo pipefail
tiled=
[ "${1:-}" != --tiled ] || { tiled=yes; shift; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
display_require grim jq /usr/bin/compare
twirly=$(wl_private_copy "$1")
snapshot=$2
input=$(wl_private_copy "$3")

wl_work_dir twirly-outputs

wl_input_start "$input"
wl_pointer_away
wl_start "$twirly" 2>"$work/stderr"
pid=$wl_started
wl_window_rect ".pid == $pid" >/dev/null
frame_id=$(wl_windows | jq -r "select(.pid == $pid) | .id" | head -n 1)

output_of_frame() {
  swaymsg -t get_tree -r |
    jq -r ".nodes[] | select(.type == \"output\") | select([.. | objects | select(.id? == $frame_id)] | length > 0) | .name"
}

# on_output OUTPUT: whether the main window is on that output.
on_output() {
  [ "$(output_of_frame)" = "$1" ]
}

# move OUTPUT: the main window to that output, with the keyboard.
move() {
  swaymsg "[con_id=$frame_id] move container to output $1" >/dev/null
  swaymsg "[con_id=$frame_id] focus" >/dev/null
  display_wait_until "the main window to go to $1" on_output "$1"
  wl_pointer_away
}

done_so_far=()
scale=1
# sized: in the reference too, the main window takes the size the compositor gave it.
sized() {
  local w h
  [ -n "$tiled" ] || return 0
  # Until the compositor has placed it on its new output, it keeps the old size.
  display_wait_until "the main window to be placed on $1" on_output "$1"
  read -r _ _ w h <<<"$(wl_window_rect ".id == $frame_id")"
  done_so_far+=("size:$((w * scale))x$((h * scale))")
}
# check WHAT: the main window, the dialog ("top") or the pull-down ("popup") against the
# reference, in the compositor's units (`scale` of the program's pixels each).
check() {
  local expected=$work/expected.png rect crop=
  [ "$scale" -eq 1 ] || crop=crop
  rm -f "$expected"*
  "$snapshot" "$expected" "${done_so_far[@]}"
  rect=$(wl_window_rect ".id == $frame_id")
  case $1 in
    top)
      [ -f "$expected.top.png" ] || display_fail "after \"${done_so_far[*]}\" the reference has no dialog"
      wl_expect_window_picture ".pid == $pid and .id != $frame_id and .focused" \
        "$expected.top.png" wayland-outputs "after \"${done_so_far[*]}\" (dialog)" $crop ;;
    popup)
      [ -f "$expected.popup.png" ] || display_fail "after \"${done_so_far[*]}\" the reference has no pull-down"
      local fx fy px py pw ph
      read -r fx fy _ _ <<<"$rect"
      read -r px py pw ph < <(awk '$1 == "popup" { print $2, $3, $4, $5 }' "$expected.spots")
      wl_expect_picture "$((fx + px / scale)) $((fy + py / scale)) $(((pw + scale - 1) / scale)) $(((ph + scale - 1) / scale))" \
        "$expected.popup.png" wayland-outputs "after \"${done_so_far[*]}\" (pull-down)" $crop ;;
    *)
      wl_expect_window_picture ".id == $frame_id" "$expected" wayland-outputs \
        "after \"${done_so_far[*]}\" (main window)" $crop ;;
  esac
  echo "after \"${done_so_far[*]}\" on $(output_of_frame): the $1 window equals the headless picture"
}

# keys WHAT KEY...: the keys on both sides, then the pictures compared.
keys() {
  local what=$1
  shift
  wl_key "$@"
  done_so_far+=("$@")
  check "$what"
}

sized HEADLESS-1
check frame
swaymsg create_output >/dev/null
# Another output coming changes nothing for a window that is not on it.
check frame

move HEADLESS-2
scale=2
done_so_far+=(dpi=192)
sized HEADLESS-2
check frame
keys popup alt+o
keys frame Escape
keys top alt+o n
keys frame Escape

move HEADLESS-1
scale=1
done_so_far+=(dpi=96)
sized HEADLESS-1
check frame
keys top alt+o n
keys frame Escape

threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
[ "$threads" -eq 1 ] || display_fail "$threads threads"
wl_key alt+o x
display_expect_clean_exit "$pid" "$work/stderr"
pid=
wl_input_end
