#!/usr/bin/env bash
# How the program ends on Wayland when it is not the user who ends it, on the compositor
# tests/wayland/run.sh provides: with no compositor to reach it says so and ends with status
# 1; SIGTERM ends it; when the compositor goes away it ends at once with one line on standard
# error and status 1, instead of running on windowless.
#
#   wayland_endings.sh TWIRLY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
display_require jq
twirly=$(wl_private_copy "$1")
wl_work_dir twirly-endings KILL

# ends: the program's status in `status` once it has ended, or a failure if it runs on.
ends() {
  display_wait_exit "$pid"
  status=$display_status
  pid=
}

one_line() {
  [ "$(wc -l <"$1")" -eq 1 ] || display_fail "expected one line on standard error, got: $(cat "$1")"
}

# No compositor where WAYLAND_DISPLAY points, and no X11 display either.
status=0
WAYLAND_DISPLAY=no-such-compositor "$twirly" 2>"$work/none" </dev/null || status=$?
[ "$status" -eq 1 ] || display_fail "with no compositor: status $status"
one_line "$work/none"
grep -q '^twirly: cannot open a display: Wayland display "no-such-compositor": .*; DISPLAY is not set$' \
  "$work/none" || display_fail "with no compositor: $(cat "$work/none")"
echo "no compositor: status 1, $(cat "$work/none")"

wl_start "$twirly" 2>"$work/term"
pid=$wl_started
wl_window_rect ".pid == $pid" >/dev/null
kill -TERM "$pid"
ends
[ "$status" -eq 0 ] || display_fail "after SIGTERM: status $status"
[ ! -s "$work/term" ] || display_fail "after SIGTERM: $(cat "$work/term")"
echo "SIGTERM: status 0"

wl_start "$twirly" 2>"$work/lost"
pid=$wl_started
wl_window_rect ".pid == $pid" >/dev/null
kill -KILL "$WAYLAND_SWAY_PID"
ends
[ "$status" -eq 1 ] || display_fail "after the compositor went away: status $status"
one_line "$work/lost"
echo "compositor gone: status 1, $(cat "$work/lost")"
