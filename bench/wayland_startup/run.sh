#!/usr/bin/env bash
# Start-up benchmark on a private headless Wayland compositor (tests/wayland/run.sh): from
# exec to the first commit of a picture to a window, the peak resident memory, the thread count
# and the shared objects mapped of COMMAND beside a minimal wl_shm client that shows one window
# of one colour (640 by 501, twirly's frame), measured in the same run in interleaved rounds;
# prints medians and checks the goals.
#
#   bench/wayland_startup/run.sh [--rounds N] [--build DIR] [--settle SECONDS] [--]
#                                [COMMAND [ARGS...]]
#
# COMMAND defaults to build/default/twirly/app/twirly. The same minimal client linked with every
# shared library the program is linked with runs in the same rounds: what it takes longer than
# the plain client is the cost of loading those libraries, which the program pays before its
# main.
#
# The first commit is timed by the client's own log, so the programs carry no hook for it:
# first_commit runs each with WAYLAND_DEBUG=client, and libwayland writes every request to
# standard error stamped with the wall clock (CLOCK_REALTIME, microseconds modulo 2^32, in
# libwayland 1.21) at the moment it is queued. The time is from the exec of the program, taken
# on the same clock in first_commit's child just before the exec, to the first
# wl_surface.commit of a surface with an xdg_surface role after a buffer is attached to it:
# the first picture the compositor can show. (The compositor's IPC "new" window event, the
# stamp used before, falls in two modes, 15 or 28 ms, that hide the difference.) The log costs
# each program one write to a pipe per message, a few microseconds each: 79 before the first
# commit for twirly, 63 for the minimal client. Each program is left SETTLE seconds (default
# 0.3) after its first commit; then its peak RSS (VmHWM), threads and shared objects are read
# from /proc and it is ended with SIGTERM (SIGKILL after 2 s).
#
# Goals: the median over the rounds of COMMAND's first commit over the minimal client's in the
# same round at most 2.5; COMMAND's peak RSS at most 25 MB in every round. Exits 1 when a goal
# is missed or a program makes no commit, 2 when the benchmark cannot run, 0 otherwise.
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

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "startup: --rounds takes a positive number" >&2; exit 2; }

if [ -z "${WAYLAND_STARTUP_BENCH:-}" ]; then
  WAYLAND_STARTUP_BENCH=1 exec "$root/tests/wayland/run.sh" \
    --sway 'for_window [app_id=".*"] floating enable' "$self" "${args[@]}"
fi
# shellcheck source=../../tests/wayland/lib.sh
source "$root/tests/wayland/lib.sh"

[ $# -gt 0 ] || set -- "$build/twirly/app/twirly"
minimal=$build/bench/wayland_startup/startup_minimal_wayland
linked=$build/bench/wayland_startup/startup_minimal_wayland_linked
watch=$build/bench/wayland_startup/startup_first_commit
for program in "$minimal" "$linked" "$watch" "$1"; do
  [ -x "$program" ] || { echo "startup: $program is missing; build first" >&2; exit 2; }
done
minimal=$(wl_private_copy "$minimal")
linked=$(wl_private_copy "$linked")
watch=$(wl_private_copy "$watch")
command=("$(wl_private_copy "$1")" "${@:2}")

work=$(mktemp -d)
running=
cleanup() {
  [ -z "$running" ] || kill -KILL "$running" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# measure NAME COMMAND...: one start; appends "milliseconds peak-kB threads shared-objects" to
# $work/NAME.
measure() {
  local name=$1 status=0
  shift
  wl_start "$watch" "$settle" "$@" >"$work/out" 2>"$work/err"
  running=$wl_started
  wait "$running" || status=$?
  running=
  if [ "$status" != 0 ]; then
    echo "startup: no first commit from $*:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  awk '{ v[$1] = $2 }
    END { print v["first-commit"] / 1000, v["peak-rss-kb"], v["threads"], v["shared-objects"] }' \
    "$work/out" >>"$work/$name"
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

name=$(basename "$1")
awk -f "$root/bench/common/startup_summary.awk" \
  -v labels="minimal wl_shm client|the same, with $name's libraries|$name" \
  -v columns="threads|shared objects" -v event="first commit" -v reference="the minimal client" \
  -v ratio_goal=2.5 -v rss_goal_mb=25 "$work/minimal" "$work/linked" "$work/command"
