#!/usr/bin/env bash
# Random input from a seeded generator on the headless sway tests/wayland/run.sh provides,
# through its virtual keyboard and pointer: keys (a lone Alt, F10, Tab, Enter, Esc, arrows,
# letters, digits, Alt with a letter), clicks at random points of every window the program
# shows and of the output, pointer moves, resizes of the frame and the keyboard given to
# another program's window and back. Every few events the frame is resized and the program
# must have read everything the compositor sent it within 10 s. A legal Exit
# (status 0, nothing on standard error) starts the program again; any other ending fails the
# storm, and so does anything on standard error.
#
#   wayland_storm.sh TWIRLY WAYLAND_VIRTUAL_INPUT OTHER_PROGRAM EVENTS [SEED]
#
# Run it with the frame floating (for_window [app_id="twirly"] floating enable) and the other
# program's window too. Without SEED the storm draws one and prints it first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
display_require jq swaymsg ss
[ $# -ge 4 ] || display_fail "usage: $0 TWIRLY WAYLAND_VIRTUAL_INPUT OTHER_PROGRAM EVENTS [SEED]"
twirly=$(wl_private_copy "$1")
input=$(wl_private_copy "$2")
other=$(wl_private_copy "$3")
# shellcheck source=storm_lib.sh
source "$here/storm_lib.sh"
storm_begin "$4" "${5:-}" "$0" TWIRLY WAYLAND_VIRTUAL_INPUT OTHER_PROGRAM

output_width=1920
output_height=1080

wl_input_start "$input"
wl_pointer_away

wl_start "$other"
other_pid=$wl_started
wl_window_rect ".pid == $other_pid" >/dev/null
other_id=$(wl_windows | jq -r "select(.pid == $other_pid) | .id" | head -n 1)

# "ID X Y WIDTH HEIGHT" of each of the program's windows; pull-downs are not in the tree.
program_windows() {
  wl_windows | jq -r "select(.pid == $pid) |
    \"\\(.id) \\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)\"" 2>/dev/null || true
}

start_program() {
  wl_start "$twirly" 2>"$work/stderr"
  pid=$wl_started
  storm_starts=$((storm_starts + 1))
  frame_id=
  for _ in $(seq 300); do
    frame_id=$(program_windows | head -n 1 | cut -d ' ' -f 1)
    [ -z "$frame_id" ] || break
    kill -0 "$pid" 2>/dev/null || storm_fail "process $pid ended before it showed its frame"
    sleep 0.1
  done
  [ -n "$frame_id" ] || storm_fail "process $pid runs but showed no frame within 30 s"
  storm_note "started process $pid, frame $frame_id"
}

# Alive: the compositor's messages to the program (a configure for a new size) do not stay
# unread in its socket. A program that has stopped reading keeps them queued.
unread() {
  ss -xpH 2>/dev/null | awk -v owner="pid=$pid," 'index($0, owner) { sum += $3 } END { print sum + 0 }'
}

checks=0
slowest_check=0
check_reading() {
  local width=$((600 + 100 * (checks % 2))) height=$((500 - 100 * (checks % 2)))
  local start queued=0 ms
  checks=$((checks + 1))
  swaymsg "[con_id=$frame_id] resize set $width $height" >/dev/null 2>&1 || true
  # Long enough for the compositor to have sent what the resize gives.
  sleep 0.1
  start=$(display_now_ms)
  while [ $(($(display_now_ms) - start)) -lt 10000 ]; do
    kill -0 "$pid" 2>/dev/null || return 0
    queued=$(unread)
    if [ "$queued" -eq 0 ]; then
      ms=$(($(display_now_ms) - start))
      [ "$ms" -le "$slowest_check" ] || slowest_check=$ms
      return 0
    fi
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null || return 0
  storm_fail "the program left $queued bytes of the compositor's unread for 10 s"
}

# Sway 1.7 takes a pull-down's xdg_surface for one without a role the moment it dismisses the
# pull-down (on a click elsewhere, or the keyboard given to another window), and then an ack or
# a commit of the program's still on its way is a protocol error: a race between its
# configure and the program's answer that no client can win for certain. Before such an event
# the program has taken in all the compositor sent, the compositor all the program sent, and
# the program sits in its wait, as before a user's next action.
in_wait() {
  local call
  read -r call _ 2>/dev/null <"/proc/$pid/syscall" || return 1
  case $call in
    7 | 23 | 232 | 270 | 271 | 281 | 441) return 0 ;;
    *) return 1 ;;
  esac
}
queued_either_way() {
  ss -xpn 2>/dev/null | awk -v me="pid=$pid," '
    { unread[$6] = $3; peer[$6] = $8 }
    index($0, me) { mine[$6] = 1 }
    END { for (s in mine) sum += unread[s] + unread[peer[s]]; print sum + 0 }'
}
# A program ended or stopped is for the other checks to judge.
settled() {
  local state
  read -r _ _ state _ 2>/dev/null <"/proc/$pid/stat" || return 0
  case $state in T | t | Z | X) return 0 ;; esac
  in_wait && [ "$(queued_either_way)" -eq 0 ] && in_wait
}
settle() {
  display_poll settled || storm_fail "the program and the compositor did not settle in $display_timeout s"
}

most_windows=0

for ((event = 1; event <= events; event++)); do
  [ -n "$pid" ] || start_program
  storm_draw
  if [ "$kind" -lt 45 ]; then
    key=$(storm_key)
    storm_note "key $key"
    wl_input key "$key"
  elif [ "$kind" -lt 75 ]; then
    mapfile -t windows < <(program_windows)
    [ ${#windows[@]} -le "$most_windows" ] || most_windows=${#windows[@]}
    if [ ${#windows[@]} -eq 0 ] || [ $((c % 8)) -eq 0 ]; then
      x=$((a % output_width))
      y=$((b % output_height))
      storm_note "click on the output at $x,$y"
    else
      read -r id wx wy width height <<<"${windows[c % ${#windows[@]}]}"
      # The part of the window on the output: a dialog may stand partly off it.
      x=$((wx + a % (width > 0 ? width : 1)))
      y=$((wy + b % (height > 0 ? height : 1)))
      x=$((x < 0 ? 0 : x >= output_width ? output_width - 1 : x))
      y=$((y < 0 ? 0 : y >= output_height ? output_height - 1 : y))
      storm_note "click on $id (of ${#windows[@]}) at $x,$y"
    fi
    settle
    wl_input move "$x" "$y"
    wl_input click
  elif [ "$kind" -lt 85 ]; then
    x=$((a % output_width))
    y=$((b % output_height))
    storm_note "pointer to $x,$y"
    wl_input move "$x" "$y"
  elif [ "$kind" -lt 93 ]; then
    width=$((1 + a % 800))
    height=$((1 + b % 600))
    storm_note "frame resized to ${width}x$height"
    swaymsg "[con_id=$frame_id] resize set $width $height" >/dev/null 2>&1 || true
  elif [ $((a % 2)) -eq 0 ]; then
    storm_note "keyboard to the other program"
    settle
    swaymsg "[con_id=$other_id] focus" >/dev/null 2>&1 || true
  else
    mapfile -t windows < <(program_windows)
    id=$frame_id
    [ ${#windows[@]} -eq 0 ] || id=$(cut -d ' ' -f 1 <<<"${windows[b % ${#windows[@]}]}")
    storm_note "keyboard to $id"
    settle
    swaymsg "[con_id=$id] focus" >/dev/null 2>&1 || true
  fi
  storm_check_program
  if [ $((event % storm_ping_every)) -eq 0 ]; then
    check_reading
    storm_check_program
  fi
done
check_reading
storm_check_program
kill -0 "$other_pid" 2>/dev/null || storm_fail "the other program's window went away"
wl_input_end
echo "storm: seed $seed: $events events, $storm_starts starts, $storm_exits legal exits," \
  "$checks checks that it reads (slowest $slowest_check ms), at most $most_windows windows shown at once"
