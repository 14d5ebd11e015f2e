#!/usr/bin/env bash
# Start-up benchmark on a private headless Wayland compositor (tests/wayland/run.sh): from
# exec to the first frame on the screen, the peak resident memory and the thread count of
# COMMAND beside a minimal wl_shm client that shows one window of one colour, measured in the
# same run in interleaved rounds; prints medians.
#
#   bench/wayland_startup/run.sh [--rounds N] [--build DIR] [--settle SECONDS] [--]
#                                [COMMAND [ARGS...]]
#
# COMMAND defaults to build/default/twirly/app/twirly. The same minimal client linked with every
# shared library the program is linked with runs in the same rounds: what it takes longer than
# the plain client is the cost of loading those libraries, which the program pays before its
# main. The first frame is timed from outside:
# the compositor maps a window when its first picture arrives and tells its IPC subscribers
# ("new" window event); the programs carry no hook for it. Each program is left SETTLE seconds
# (default 0.3) after its first frame, its peak RSS and threads are read, and it is ended with
# SIGTERM (SIGKILL after 2 s).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

rounds=15
build=$root/build/default
settle=0.3
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--rounds N] [--build DIR] [--settle SECONDS] [--] [COMMAND [ARGS...]]" >&2
        exit 2 ;;
    *) break ;;
  esac
done

if [ -z "${WAYLAND_STARTUP_BENCH:-}" ]; then
  WAYLAND_STARTUP_BENCH=1 exec "$root/tests/wayland/run.sh" \
    --sway 'for_window [app_id=".*"] floating enable' "$self" "${args[@]}"
fi
# shellcheck source=../../tests/wayland/lib.sh
source "$root/tests/wayland/lib.sh"
wl_require jq

[ $# -gt 0 ] || set -- "$build/twirly/app/twirly"
minimal=$build/bench/wayland_startup/startup_minimal_wayland
linked=$build/bench/wayland_startup/startup_minimal_wayland_linked
for program in "$minimal" "$linked" "$1"; do
  [ -x "$program" ] || { echo "startup: $program is missing; build first" >&2; exit 2; }
done
minimal=$(wl_private_copy "$minimal")
linked=$(wl_private_copy "$linked")
command=("$(wl_private_copy "$1")" "${@:2}")

work=$(mktemp -d)
watcher=
running=
cleanup() {
  [ -z "$running" ] || kill -KILL "$running" 2>/dev/null || true
  [ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Every window the compositor maps, with the time it said so (microseconds).
# (Its complaint when the compositor goes at the end is no news.)
swaymsg -r -m -t subscribe '["window"]' 2>/dev/null |
  while IFS= read -r line; do
    now=${EPOCHREALTIME/./}
    jq -r --arg now "$now" 'select(.change == "new") | "\($now) \(.container.pid)"' <<<"$line"
  done >"$work/mapped" &
watcher=$!
sleep 0.2

# measure NAME COMMAND...: one start; appends "milliseconds peak-kB threads" to $work/NAME.
measure() {
  local name=$1 started pid mapped= i
  shift
  started=${EPOCHREALTIME/./}
  wl_start "$@" 2>"$work/stderr"
  pid=$wl_started
  running=$pid
  for ((i = 0; i < 2000; i++)); do
    mapped=$(awk -v pid="$pid" '$2 == pid { print $1; exit }' "$work/mapped")
    [ -n "$mapped" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  [ -n "$mapped" ] || { echo "startup: no window from $*:" >&2; cat "$work/stderr" >&2; exit 1; }
  sleep "$settle"
  local peak threads
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  running=
  echo "$(((mapped - started) / 1000)).$(((mapped - started) % 1000 / 100)) $peak $threads" \
    >>"$work/$name"
}

# summary NAME LABEL: median, least and most of the times; median and most of the peaks.
summary() {
  awk -v label="$2" '
    { t[NR] = $1; m[NR] = $2 / 1024; if ($3 > threads) threads = $3 }
    function median(a, n,   i, j, x) {
      for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      tm = median(t, NR); mm = median(m, NR)
      printf "%-40s %8.1f %8.1f %8.1f %10.1f %8.1f %8d\n", label, tm, t[1], t[NR], mm, m[NR], threads
      printf "%f %f\n", tm, mm > summary
    }' summary="$work/$1.summary" "$work/$1"
}

echo "startup: $rounds rounds (after one warm-up), interleaved, headless sway, settle ${settle}s"
for ((round = 0; round <= rounds; round++)); do
  # Each program takes each place in the order in turn.
  case $((round % 3)) in
    0) measure minimal "$minimal"; measure linked "$linked"; measure command "${command[@]}" ;;
    1) measure command "${command[@]}"; measure minimal "$minimal"; measure linked "$linked" ;;
    2) measure linked "$linked"; measure command "${command[@]}"; measure minimal "$minimal" ;;
  esac
  if ((round == 0)); then
    rm -f "$work/minimal" "$work/linked" "$work/command"
  fi
done

printf "%-40s %8s %8s %8s %10s %8s %8s\n" "program" "median" "min" "max" "RSS median" "max" "threads"
printf "%-40s %8s %8s %8s %10s %8s %8s\n" "" "ms" "ms" "ms" "MB" "MB" "most"
name=$(basename "$1")
summary minimal "minimal wl_shm client"
summary linked "the same, with $name's libraries"
summary command "$name"
read -r minimal_ms _ <"$work/minimal.summary"
read -r linked_ms _ <"$work/linked.summary"
read -r command_ms command_mb <"$work/command.summary"
awk -v name="$name" -v c="$command_ms" -v m="$minimal_ms" -v l="$linked_ms" -v rss="$command_mb" 'BEGIN {
  printf "%s first frame: %.2f times the minimal client (median against median)\n", name, c / m
  printf "of the %.1f ms more, %.1f ms are the loading of its libraries (the linked client)," \
    " %.1f ms its own start-up\n", c - m, l - m, c - l
  printf "goals: <= 1.5 x minimal: %s; peak RSS <= 25 MB: %s\n",
    c <= 1.5 * m ? "met" : "NOT met", rss <= 25 ? "met" : "NOT met"
}'
