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
display_require xdotool xprop
[ $# -ge 3 ] || display_fail "usage: $0 TWIRLY X11_WM_TOOL EVENTS [SEED]"
# shellcheck source=storm_lib.sh
source "$here/storm_lib.sh"
twirly=$1
wm_tool=$2
storm_begin "$3" "${4:-}" "$0" TWIRLY X11_WM_TOOL

read -r screen_width screen_height < <(xdotool getdisplaygeometry)

"$wm_tool" window >"$work/other" 2>"$work/other.stderr" &
other_pid=$!
display_wait_for_line "$work/other" '^0x'
other_window=$(head -n 1 "$work/other")

# The program's shown windows: the frame, its dialogs and pull-downs. xdotool counts windows
# without a process id as the program's too: the other program's, and the window manager's.
program_windows() {
  timeout 10 xdotool search --onlyvisible --pid "$pid" 2>/dev/null |
    while read -r id; do
      [ "$id" != "$other_window" ] || continue
      timeout 10 xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" && echo "$id"
    done || true
}

start_program() {
  "$twirly" 2>"$work/stderr" &
  pid=$!
  storm_starts=$((storm_starts + 1))
  frame=
  for _ in $(seq 300); do
    frame=$(program_windows | head -n 1)
    [ -z "$frame" ] || break
    kill -0 "$pid" 2>/dev/null || storm_fail "process $pid ended before it showed its frame"
    sleep 0.1
  done
  [ -n "$frame" ] || storm_fail "process $pid runs but showed no frame within 30 s"
  timeout 10 xdotool windowfocus --sync "$frame" 2>/dev/null || true
  storm_note "started process $pid, frame $frame"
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

most_windows=0
for ((event = 1; event <= events; event++)); do
  [ -n "$pid" ] || start_program
  storm_draw
  if [ "$kind" -lt 45 ]; then
    key=$(storm_key)
    storm_note "key $key"
    timeout 10 xdotool key "$key" 2>/dev/null || true
  elif [ "$kind" -lt 75 ]; then
    mapfile -t windows < <(program_windows)
    [ ${#windows[@]} -le "$most_windows" ] || most_windows=${#windows[@]}
    if [ ${#windows[@]} -eq 0 ] || [ $((c % 8)) -eq 0 ]; then
      # The screen itself, where a click ends a pull-down.
      x=$((a % screen_width))
      y=$((b % screen_height))
      storm_note "click on the screen at $x,$y"
      timeout 10 xdotool mousemove "$x" "$y" click 1 2>/dev/null || true
    else
      window=${windows[c % ${#windows[@]}]}
      # A window gone since it was listed has no geometry; xvfb_geometry then exits its
      # subshell, not the storm.
      read -r _ _ width height < <( (xvfb_geometry "$window") 2>/dev/null || echo "0 0 1 1")
      x=$((a % (width > 0 ? width : 1)))
      y=$((b % (height > 0 ? height : 1)))
      button=1
      [ $((c % 10)) -ne 1 ] || button=3
      storm_note "click $button on $window (of ${#windows[@]}) at $x,$y"
      timeout 10 xdotool mousemove --window "$window" "$x" "$y" click "$button" 2>/dev/null || true
    fi
  elif [ "$kind" -lt 85 ]; then
    x=$((a % screen_width))
    y=$((b % screen_height))
    storm_note "pointer to $x,$y"
    timeout 10 xdotool mousemove "$x" "$y" 2>/dev/null || true
  elif [ "$kind" -lt 93 ]; then
    # From a sliver to larger than the screen.
    width=$((1 + a % 1400))
    height=$((1 + b % 1100))
    storm_note "frame resized to ${width}x$height"
    timeout 10 xdotool windowsize "$frame" "$width" "$height" 2>/dev/null || true
  elif [ $((a % 2)) -eq 0 ]; then
    storm_note "keyboard to the other program"
    timeout 10 xdotool windowfocus "$other_window" 2>/dev/null || true
  else
    mapfile -t windows < <(program_windows)
    window=$frame
    [ ${#windows[@]} -eq 0 ] || window=${windows[b % ${#windows[@]}]}
    storm_note "keyboard to $window"
    timeout 10 xdotool windowfocus "$window" 2>/dev/null || true
  fi
  storm_check_program
  if [ $((event % storm_ping_every)) -eq 0 ]; then
    ping_frame
    storm_check_program
  fi
done
ping_frame
storm_check_program
kill -0 "$other_pid" 2>/dev/null || storm_fail "the other program's window went away"
echo "storm: seed $seed: $events events, $storm_starts starts, $storm_exits legal exits," \
  "$pings pings answered (slowest $slowest_ping ms), at most $most_windows windows shown at once"
