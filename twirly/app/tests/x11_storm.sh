#!/usr/bin/env bash
# Random input from a seeded generator on the display tests/xvfb/run.sh provides, as real
# input through XTEST (xdotool): keys (a lone Alt, F10, Tab, Enter, Esc, arrows, letters,
# digits, Alt with a letter), clicks at random points of every window the program shows and
# of the screen around them, pointer moves, resizes of the frame and the keyboard taken by
# another program's window and given back. Every few events the frame must answer
# _NET_WM_PING within 10 s. A legal Exit (status 0, nothing on standard error) starts the
# program again; any other ending fails the storm, and so does anything on standard error.
#
#   x11_storm.sh TWIRLY X11_WM_TOOL EVENTS [SEED]
#
# Without SEED the storm draws one; it prints it first, and the same seed replays the same
# draws (what they meet still depends on how fast the program answers).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
xvfb_require xdotool xprop
[ $# -ge 3 ] || xvfb_fail "usage: $0 TWIRLY X11_WM_TOOL EVENTS [SEED]"
twirly=$1
wm_tool=$2
events=$3
seed=${4:-$(($(od -An -N4 -tu4 /dev/urandom) % 2147483647))}
ping_every=25
echo "storm: seed $seed, $events events (replay: $0 TWIRLY X11_WM_TOOL $events $seed)"
RANDOM=$seed

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-storm.XXXXXX")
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

read -r screen_width screen_height < <(xdotool getdisplaygeometry)

"$wm_tool" window >"$work/other" 2>"$work/other.stderr" &
other_pid=$!
xvfb_wait_for_line "$work/other" '^0x'
other_window=$(head -n 1 "$work/other")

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

# The program's shown windows: the frame, its dialogs and pull-downs. xdotool counts windows
# without a process id as the program's too: the other program's, and the window manager's.
program_windows() {
  timeout 10 xdotool search --onlyvisible --pid "$pid" 2>/dev/null |
    while read -r id; do
      [ "$id" != "$other_window" ] || continue
      timeout 10 xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" && echo "$id"
    done || true
}

starts=0
start_program() {
  "$twirly" 2>"$work/stderr" &
  pid=$!
  starts=$((starts + 1))
  frame=
  for _ in $(seq 300); do
    frame=$(program_windows | head -n 1)
    [ -z "$frame" ] || break
    kill -0 "$pid" 2>/dev/null || storm_fail "process $pid ended before it showed its frame"
    sleep 0.1
  done
  [ -n "$frame" ] || storm_fail "process $pid runs but showed no frame within 30 s"
  timeout 10 xdotool windowfocus --sync "$frame" 2>/dev/null || true
  note "started process $pid, frame $frame"
}

# Ended: a legal Exit starts the program again, anything else fails the storm.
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

pings=0
slowest_ping=0
ping_frame() {
  local answer ms
  if answer=$(timeout 20 "$wm_tool" ping "$frame" 2>&1); then
    ms=${answer##* }
    pings=$((pings + 1))
    [ "$ms" -le "$slowest_ping" ] || slowest_ping=$ms
    return 0
  fi
  # An Exit already on its way ends the program without an answer; that is no fault.
  kill -0 "$pid" 2>/dev/null || return 0
  storm_fail "the frame $frame did not answer _NET_WM_PING: $answer"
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
    # One key in four a digit, for the options dialog's fields.
    [ $((b % 4)) -ne 0 ] || key=$((c % 10))
    note "key $key"
    timeout 10 xdotool key "$key" 2>/dev/null || true
  elif [ "$kind" -lt 75 ]; then
    mapfile -t windows < <(program_windows)
    [ ${#windows[@]} -le "$most_windows" ] || most_windows=${#windows[@]}
    if [ ${#windows[@]} -eq 0 ] || [ $((c % 8)) -eq 0 ]; then
      # The screen itself, where a click ends a pull-down.
      x=$((a % screen_width))
      y=$((b % screen_height))
      note "click on the screen at $x,$y"
      timeout 10 xdotool mousemove "$x" "$y" click 1 2>/dev/null || true
    else
      window=${windows[c % ${#windows[@]}]}
      read -r _ _ width height < <(xvfb_geometry "$window" 2>/dev/null || echo "0 0 1 1")
      x=$((a % (width > 0 ? width : 1)))
      y=$((b % (height > 0 ? height : 1)))
      button=1
      [ $((c % 10)) -ne 1 ] || button=3
      note "click $button on $window (of ${#windows[@]}) at $x,$y"
      timeout 10 xdotool mousemove --window "$window" "$x" "$y" click "$button" 2>/dev/null || true
    fi
  elif [ "$kind" -lt 85 ]; then
    x=$((a % screen_width))
    y=$((b % screen_height))
    note "pointer to $x,$y"
    timeout 10 xdotool mousemove "$x" "$y" 2>/dev/null || true
  elif [ "$kind" -lt 93 ]; then
    # From a sliver to larger than the screen.
    width=$((1 + a % 1400))
    height=$((1 + b % 1100))
    note "frame resized to ${width}x$height"
    timeout 10 xdotool windowsize "$frame" "$width" "$height" 2>/dev/null || true
  elif [ $((a % 2)) -eq 0 ]; then
    note "keyboard to the other program"
    timeout 10 xdotool windowfocus "$other_window" 2>/dev/null || true
  else
    mapfile -t windows < <(program_windows)
    window=$frame
    [ ${#windows[@]} -eq 0 ] || window=${windows[b % ${#windows[@]}]}
    note "keyboard to $window"
    timeout 10 xdotool windowfocus "$window" 2>/dev/null || true
  fi
  check_program
  [ ! -s "$work/stderr" ] || storm_fail "the running program wrote to standard error"
  if [ $((event % ping_every)) -eq 0 ]; then
    ping_frame
    check_program
  fi
done
ping_frame
check_program
kill -0 "$other_pid" 2>/dev/null || storm_fail "the other program's window went away"
echo "storm: seed $seed: $events events, $starts starts, $exits legal exits," \
  "$pings pings answered (slowest $slowest_ping ms), at most $most_windows windows shown at once"
