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
wl_require jq swaymsg ss
[ $# -ge 4 ] || wl_fail "usage: $0 TWIRLY WAYLAND_VIRTUAL_INPUT OTHER_PROGRAM EVENTS [SEED]"
twirly=$(wl_private_copy "$1")
input=$(wl_private_copy "$2")
other=$(wl_private_copy "$3")
events=$4
seed=${5:-$(($(od -An -N4 -tu4 /dev/urandom) % 2147483647))}
ping_every=25
echo "storm: seed $seed, $events events (replay: $0 TWIRLY WAYLAND_VIRTUAL_INPUT OTHER_PROGRAM $events $seed)"
RANDOM=$seed

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-wayland-storm.XXXXXX")
pid=
other_pid=
# KILL: a stopped program ignores every other signal until it goes on.
finish() {
  local p
  for p in "$pid" "$other_pid"; do
    [ -z "$p" ] || { kill -KILL "$p" && wait "$p"; } 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

output_width=1920
output_height=1080

wl_input_start "$input"
wl_pointer_away

recent=()
note() {
  recent+=("$event: $*")
  [ ${#recent[@]} -le 20 ] || recent=("${recent[@]:1}")
}

storm_fail() {
  echo "storm: seed $seed, event $event of $events: $*" >&2
  echo "storm: the last events:" >&2
  printf '  %s\n' "${recent[@]}" >&2
  if [ -s "$work/stderr" ]; then
    echo "storm: the program's standard error:" >&2
    head -c 20000 "$work/stderr" >&2
  fi
  exit 1
}

event=0
wl_start "$other"
other_pid=$wl_started
wl_window_rect ".pid == $other_pid" >/dev/null
other_id=$(wl_windows | jq -r "select(.pid == $other_pid) | .id" | head -n 1)

# "ID X Y WIDTH HEIGHT" of each of the program's windows; pull-downs are not in the tree.
program_windows() {
  wl_windows | jq -r "select(.pid == $pid) |
    \"\\(.id) \\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)\"" 2>/dev/null || true
}

starts=0
start_program() {
  wl_start "$twirly" 2>"$work/stderr"
  pid=$wl_started
  starts=$((starts + 1))
  frame_id=
  for _ in $(seq 300); do
    frame_id=$(program_windows | head -n 1 | cut -d ' ' -f 1)
    [ -z "$frame_id" ] || break
    kill -0 "$pid" 2>/dev/null || storm_fail "process $pid ended before it showed its frame"
    sleep 0.1
  done
  [ -n "$frame_id" ] || storm_fail "process $pid runs but showed no frame within 30 s"
  note "started process $pid, frame $frame_id"
}

exits=0
check_program() {
  kill -0 "$pid" 2>/dev/null && return 0
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || storm_fail "the program ended with status $status"
  [ ! -s "$work/stderr" ] || storm_fail "the program ended with status 0 but wrote to standard error"
  exits=$((exits + 1))
  note "legal exit"
  start_program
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
  start=$(wl_now_ms)
  while [ $(($(wl_now_ms) - start)) -lt 10000 ]; do
    kill -0 "$pid" 2>/dev/null || return 0
    queued=$(unread)
    if [ "$queued" -eq 0 ]; then
      ms=$(($(wl_now_ms) - start))
      [ "$ms" -le "$slowest_check" ] || slowest_check=$ms
      return 0
    fi
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null || return 0
  storm_fail "the program left $queued bytes of the compositor's unread for 10 s"
}

keys=(Alt_L F10 Tab shift+Tab Return Escape Up Down Left Right space BackSpace
  alt+o alt+b alt+f alt+x alt+n o b f x n a e r c l p g y w)
key_count=${#keys[@]}
most_windows=0

for ((event = 1; event <= events; event++)); do
  [ -n "$pid" ] || start_program
  # Four draws every event, whatever it is, so that a replay draws the same numbers.
  kind=$((RANDOM % 100))
  a=$RANDOM
  b=$RANDOM
  c=$RANDOM
  if [ "$kind" -lt 45 ]; then
    key=${keys[a % key_count]}
    [ $((b % 4)) -ne 0 ] || key=$((c % 10))
    note "key $key"
    wl_input key "$key"
  elif [ "$kind" -lt 75 ]; then
    mapfile -t windows < <(program_windows)
    [ ${#windows[@]} -le "$most_windows" ] || most_windows=${#windows[@]}
    if [ ${#windows[@]} -eq 0 ] || [ $((c % 8)) -eq 0 ]; then
      x=$((a % output_width))
      y=$((b % output_height))
      note "click on the output at $x,$y"
    else
      read -r id wx wy width height <<<"${windows[c % ${#windows[@]}]}"
      x=$((wx + a % (width > 0 ? width : 1)))
      y=$((wy + b % (height > 0 ? height : 1)))
      note "click on $id (of ${#windows[@]}) at $x,$y"
    fi
    wl_input move "$x" "$y"
    wl_input click
  elif [ "$kind" -lt 85 ]; then
    x=$((a % output_width))
    y=$((b % output_height))
    note "pointer to $x,$y"
    wl_input move "$x" "$y"
  elif [ "$kind" -lt 93 ]; then
    width=$((1 + a % 800))
    height=$((1 + b % 600))
    note "frame resized to ${width}x$height"
    swaymsg "[con_id=$frame_id] resize set $width $height" >/dev/null 2>&1 || true
  elif [ $((a % 2)) -eq 0 ]; then
    note "keyboard to the other program"
    swaymsg "[con_id=$other_id] focus" >/dev/null 2>&1 || true
  else
    mapfile -t windows < <(program_windows)
    id=$frame_id
    [ ${#windows[@]} -eq 0 ] || id=$(cut -d ' ' -f 1 <<<"${windows[b % ${#windows[@]}]}")
    note "keyboard to $id"
    swaymsg "[con_id=$id] focus" >/dev/null 2>&1 || true
  fi
  check_program
  [ ! -s "$work/stderr" ] || storm_fail "the running program wrote to standard error"
  if [ $((event % ping_every)) -eq 0 ]; then
    check_reading
    check_program
  fi
done
check_reading
check_program
kill -0 "$other_pid" 2>/dev/null || storm_fail "the other program's window went away"
wl_input_end
echo "storm: seed $seed: $events events, $starts starts, $exits legal exits," \
  "$checks checks that it reads (slowest $slowest_check ms), at most $most_windows windows shown at once"
