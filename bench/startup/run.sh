#!/usr/bin/env bash
# Start-up benchmark on a private Xvfb display: from exec to the first painted frame, the peak
# resident memory and the shared objects mapped of COMMAND beside the least xcb client
# (startup_least_xcb: connect, create a window of the frame's size, map it, put one picture),
# measured in the same run in interleaved rounds; prints medians and checks the goals.
#
#   bench/startup/run.sh [--rounds N] [--build DIR] [--settle SECONDS] [--dpi N] [--]
#                        [COMMAND [ARGS...]]
#
# With --dpi the display's resource database says Xft.dpi: N, as a desktop at that density
# does; the screen is as many times larger, and so is the least client's window (640 by 501 at
# 96 dpi: twirly's frame, its client area and the menu bar).
#
# COMMAND defaults to build/default/twirly/app/twirly. The least client linked with every shared
# library the program is linked with runs in the same rounds: what it takes longer than the
# plain client is the cost of loading those libraries, which the program pays before its main.
# The first frame is timed from outside, by first_frame: from the exec of the program to the
# first drawing that the X server reports (DAMAGE) in one of its mapped windows, so the
# programs carry no hook for it. Each program is left SETTLE seconds (default 0.3) after its
# first frame; then its peak RSS (VmHWM) and the shared objects it maps are read from /proc and
# it is ended with SIGTERM (SIGKILL after 2 s).
#
# Goals: the median over the rounds of COMMAND's first frame over the least client's in the
# same round at most 2.5; COMMAND's peak RSS at most 8 MB in every round, at 96 dpi; at another
# density that grows by the frame's extra pixels at four bytes each, as the least client's own
# picture does. Exits 1 when a goal is missed or a program shows no frame, 2 when the benchmark
# cannot run, 0 otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

rounds=15
build=$root/build/default
settle=0.3
dpi=96
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--rounds N] [--build DIR] [--settle SECONDS] [--dpi N] [--]" \
          "[COMMAND [ARGS...]]" >&2
        exit 2 ;;
    *) break ;;
  esac
done

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "startup: --rounds takes a positive number" >&2; exit 2; }

if [ -z "${STARTUP_BENCH_DISPLAY:-}" ]; then
  STARTUP_BENCH_DISPLAY=1 exec "$root/tests/xvfb/run.sh" \
    --screen "$((1280 * dpi / 96))x$((1024 * dpi / 96))x24" "$self" "${args[@]}"
fi
if [ "$dpi" != 96 ]; then
  printf 'Xft.dpi:\t%s\n' "$dpi" | xrdb -merge
fi
least_size=("$((640 * dpi / 96))" "$((501 * dpi / 96))")
rss_goal_mb=$(awk -v w="${least_size[0]}" -v h="${least_size[1]}" \
  'BEGIN { printf "%.1f", 8 + (w * h - 640 * 501) * 4 / 1048576 }')

least=$build/bench/startup/startup_least_xcb
linked=$build/bench/startup/startup_least_xcb_linked
watch=$build/bench/startup/startup_first_frame
[ $# -gt 0 ] || set -- "$build/twirly/app/twirly"
for program in "$least" "$linked" "$watch"; do
  [ -x "$program" ] || { echo "startup: $program is missing; build first" >&2; exit 2; }
done
command -v "$1" >/dev/null || { echo "startup: $1 is not a program; build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: one start; appends "milliseconds peak-kB shared-objects" to
# $work/NAME.
measure() {
  local name=$1 run
  shift
  run=$work/$name.run
  if ! "$watch" "$settle" "$@" >"$run.out" 2>"$run.err"; then
    echo "startup: no first frame from $*:" >&2
    cat "$run.err" >&2
    exit 1
  fi
  awk '{ v[$1] = $2 }
    END { print v["first-frame"] / 1000, v["peak-rss-kb"], v["shared-objects"] }' \
    "$run.out" >>"$work/$name"
}

echo "startup: $rounds rounds (after one warm-up), interleaved, Xvfb $DISPLAY, settle ${settle}s," \
  "$dpi dpi"
for ((round = 0; round <= rounds; round++)); do
  # Each program takes each place in the order in turn.
  case $((round % 3)) in
    0) measure least "$least" "${least_size[@]}"; measure linked "$linked" "${least_size[@]}"
       measure command "$@" ;;
    1) measure command "$@"; measure least "$least" "${least_size[@]}"
       measure linked "$linked" "${least_size[@]}" ;;
    2) measure linked "$linked" "${least_size[@]}"; measure command "$@"
       measure least "$least" "${least_size[@]}" ;;
  esac
  if ((round == 0)); then
    rm -f "$work/least" "$work/linked" "$work/command"
  fi
done

name=$(basename "$1")
awk -f "$root/bench/common/startup_summary.awk" \
  -v labels="least xcb client (startup_least_xcb)|the same, with $name's libraries|$name" \
  -v columns="shared objects" -v event="first frame" -v reference="the least client" \
  -v ratio_goal=2.5 -v rss_goal_mb="$rss_goal_mb" "$work/least" "$work/linked" "$work/command"
