#!/usr/bin/env bash
# A key held down in an open pull-down repeats as the server repeats it: Down held for a
# while moves the selection down several items, and stops when the key is let go. The
# pull-down's pixels must then equal the headless driver's picture after that many Downs.
#
#   held_key.sh TWIRLY TWIRLY_SNAPSHOT      (run under tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool xset /usr/bin/import /usr/bin/compare
twirly=$1
snapshot=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-held.XXXXXX")
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  xset r rate 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A first repeat after 300 ms, then ten a second: held for 0.8 s, about five repeats.
xset r rate 300 10
"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$window"

xdotool key alt+b
pulldown=
pulldown_shown() {
  pulldown=$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -vx "$window" |
    head -n 1) || true
  [ -n "$pulldown" ]
}
display_wait_until "the Background pull-down to open" pulldown_shown

xdotool keydown Down
sleep 0.8
xdotool keyup Down
xvfb_wait_idle "$pid" "the repeats of Down, let go"

# Which number of Downs the pull-down shows.
shown=none
shows_some_downs() {
  local downs i keys
  xvfb_screenshot "$pulldown" "$work/actual.png"
  for downs in $(seq 1 15); do
    keys=(alt+b)
    for ((i = 0; i < downs; i++)); do keys+=(Down); done
    [ -f "$work/expected-$downs.png.popup.png" ] || "$snapshot" "$work/expected-$downs.png" "${keys[@]}"
    if [ "$(display_differing_pixels "$work/expected-$downs.png.popup.png" "$work/actual.png")" -eq 0 ]; then
      shown=$downs
      return 0
    fi
  done
  return 1
}
display_poll shows_some_downs ||
  display_fail "timed out after $display_timeout s waiting for the pull-down to show some number of Downs"
[ "$shown" -ge 3 ] || display_fail "Down held for 0.8 s moved the selection $shown times: no repeats"

# Let go, it stays where it is.
sleep 0.5
xvfb_screenshot "$pulldown" "$work/later.png"
[ "$(display_differing_pixels "$work/expected-$shown.png.popup.png" "$work/later.png")" -eq 0 ] ||
  display_fail "the selection went on moving after the key was let go"
echo "held_key: Down held for 0.8 s moved the selection $shown times"
