#!/usr/bin/env bash
# Counts the pictures that reach the X server, per window, for each of a user's actions:
# twirly runs on a private Xvfb display behind xtrace, is played by keyboard, and every
# PutImage request (plain or shared-memory) is counted between one action and the next.
#
#   bench/presents/run.sh [TWIRLY]
#
# TWIRLY defaults to build/default/twirly/app/twirly. Prints one line per action: the frame's
# count, then the count of each other window that took pictures during the action. It only
# counts, with no goal to miss: it exits 0 unless it cannot run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
if [ -z "${PRESENTS_BENCH_DISPLAY:-}" ]; then
  PRESENTS_BENCH_DISPLAY=1 exec "$root/tests/xvfb/run.sh" "$self" "$@"
fi
# shellcheck source=../../tests/xvfb/lib.sh
source "$root/tests/xvfb/lib.sh"
display_require xtrace xdotool
twirly=${1:-$root/build/default/twirly/app/twirly}
[ -x "$twirly" ] || { echo "presents: $twirly is missing; build first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/presents.XXXXXX")
pid=
finish() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A free display number for the proxy, above the ones Xvfb hands out.
proxy=:$((200 + RANDOM % 600))
xtrace -n -d "$DISPLAY" -D "$proxy" -o "$work/trace" -- "$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window Twirly)
frame=$(printf '0x%08x' "$window")
settle() { sleep "${PRESENTS_SETTLE:-1}"; }

seen=0
# count ACTION: the PutImage requests since the last count, by drawable.
count() {
  local lines
  lines=$(wc -l <"$work/trace")
  sed -n "$((seen + 1)),${lines}p" "$work/trace" |
    grep -o 'PutImage drawable=0x[0-9a-f]*' | sed 's/.*=//' | sort | uniq -c |
    awk -v action="$1" -v frame="$frame" '
      { if ($2 == frame) f = $1; else others = others sprintf(", window %s: %d", $2, $1) }
      END { printf "%-12s frame: %d%s\n", action ":", f + 0, others }'
  seen=$lines
}

settle
count start-up
xvfb_focus "$window"
settle
seen=$(wc -l <"$work/trace")
key() { xdotool key --delay 20 "$@"; settle; }
key alt+b
count pull-down
key l
count colour
xdotool windowsize "$window" 500 400
settle
count resize
key alt+o
count options
key n
count dialog
key 0
count typing
key Return
count message-box
key Return
count box-closed
key Escape
count dialog-gone
key alt+o x
wait "$pid" || true
pid=
