#!/usr/bin/env bash
# Start-up benchmark on a private Xvfb display: from exec to the first painted frame, and the
# peak resident memory, of COMMAND beside a minimal SDL2 program that opens one window and
# fills it, measured in the same run in interleaved rounds; prints medians.
#
#   bench/startup/run.sh [--rounds N] [--build DIR] [--settle SECONDS] [--dpi N] [--]
#                        [COMMAND [ARGS...]]
#
# With --dpi the display's resource database says Xft.dpi: N, as a desktop at that density
# does; the screen is as many times larger, and so is the minimal program's window.
#
# COMMAND defaults to build/default/twirly/app/twirly, or to the SDL driver's probe program
# while twirly is not built. The first frame is timed from outside, by first_frame: from the
# exec of the program to the first drawing that the X server reports in one of its mapped
# windows, so the programs carry no hook for it. Each program is left SETTLE seconds (default
# 0.3) after its first frame, then ended with SIGTERM (SIGKILL after 2 s); its peak RSS is
# what the kernel reports at its end.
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

if [ -z "${STARTUP_BENCH_DISPLAY:-}" ]; then
  STARTUP_BENCH_DISPLAY=1 exec "$root/tests/xvfb/run.sh" \
    --screen "$((1280 * dpi / 96))x$((1024 * dpi / 96))x24" "$self" "${args[@]}"
fi
if [ "$dpi" != 96 ]; then
  printf 'Xft.dpi:\t%s\n' "$dpi" | xrdb -merge
fi
minimal_size=("$((640 * dpi / 96))" "$((480 * dpi / 96))")

minimal=$build/bench/startup/startup_minimal_sdl
watch=$build/bench/startup/startup_first_frame
if [ $# -eq 0 ]; then
  if [ -x "$build/twirly/app/twirly" ]; then
    set -- "$build/twirly/app/twirly"
  else
    set -- "$build/twirly/platform/driver/sdl/tests/sdl_probe"
  fi
fi
for program in "$minimal" "$watch"; do
  [ -x "$program" ] || { echo "startup: $program is missing; build first" >&2; exit 2; }
done
command -v "$1" >/dev/null || { echo "startup: $1 is not a program" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: one start; appends "milliseconds peak-kB" to $work/NAME.
measure() {
  local name=$1 run frame peak
  shift
  run=$work/$name.run
  if ! "$watch" "$settle" "$@" >"$run.out" 2>"$run.err"; then
    echo "startup: no first frame from $*:" >&2
    cat "$run.err" >&2
    exit 1
  fi
  frame=$(awk '$1 == "first-frame" { print $2 }' "$run.out")
  peak=$(awk '$1 == "peak-rss-kb" { print $2 }' "$run.out")
  echo "$frame $peak" >>"$work/$name"
}

# summary NAME LABEL: median, least and most of the times; median and most of the peaks.
summary() {
  awk -v label="$2" '
    { t[NR] = $1 / 1000; m[NR] = $2 / 1024 }
    function median(a, n,   i, j, x) {
      for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      tm = median(t, NR); mm = median(m, NR)
      printf "%-44s %8.1f %8.1f %8.1f %10.1f %8.1f\n", label, tm, t[1], t[NR], mm, m[NR]
      printf "%f %f\n", tm, mm > summary
    }' summary="$work/$1.summary" "$work/$1"
}

echo "startup: $rounds rounds (after one warm-up), interleaved, Xvfb $DISPLAY, settle ${settle}s," \
  "$dpi dpi"
for ((round = 0; round <= rounds; round++)); do
  if ((round % 2 == 0)); then
    measure minimal "$minimal" "${minimal_size[@]}"
    measure command "$@"
  else
    measure command "$@"
    measure minimal "$minimal" "${minimal_size[@]}"
  fi
  if ((round == 0)); then
    rm -f "$work/minimal" "$work/command"
  fi
done

printf "%-44s %8s %8s %8s %10s %8s\n" "program" "median" "min" "max" "RSS median" "max"
printf "%-44s %8s %8s %8s %10s %8s\n" "" "ms" "ms" "ms" "MB" "MB"
name=$(basename "$1")
summary minimal "minimal SDL2 window (startup_minimal_sdl)"
summary command "$name"
read -r minimal_ms minimal_mb <"$work/minimal.summary"
read -r command_ms command_mb <"$work/command.summary"
awk -v name="$name" -v c="$command_ms" -v m="$minimal_ms" -v rss="$command_mb" 'BEGIN {
  printf "%s first frame: %.2f times the minimal program (median against median)\n", name, c / m
  printf "goals: first frame <= 100 ms: %s; <= 1.3 x minimal: %s; peak RSS <= 25 MB: %s\n",
    c <= 100 ? "met" : "NOT met", c <= 1.3 * m ? "met" : "NOT met", rss <= 25 ? "met" : "NOT met"
}'
