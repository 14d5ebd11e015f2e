#!/usr/bin/env bash
# The display goes away under the running program: it ends at once, with status 1 and one
# line on standard error, however the display went and whatever window was open.
#
#   display_lost.sh TWIRLY server|server-dialog|server-at-exit|window
#     server          the X server ends while the main window is idle
#     server-dialog   the X server ends while the options dialog is open
#     server-at-exit  the X server ends while the program, told to end, takes its windows
#                     down: the server is stopped first, and goes once the program waits for
#                     its answer with its requests unread at the server
#     window          another client destroys the main window's X window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool
twirly=$1
how=$2
[ -n "${XVFB_PID:-}" ] || display_fail "XVFB_PID is not set; run under tests/xvfb/run.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-lost.XXXXXX")
pid=
finish() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")

shows_windows() { # COUNT
  [ "$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | wc -l)" -ge "$1" ]
}

# The program is blocked in its wait while the server's end of its connection holds bytes.
waits_with_requests_unread() {
  local peers
  xvfb_in_wait "$pid" || return 1
  read -r _ _ peers <<<"$(xvfb_queues "$pid")"
  [ "$peers" -gt 0 ] && xvfb_in_wait "$pid"
}

case $how in
  server) kill "$XVFB_PID" ;;
  server-dialog)
    xvfb_focus "$window"
    xdotool key alt+o n
    display_wait_until "the options dialog's window to be shown" shows_windows 2
    kill "$XVFB_PID"
    ;;
  server-at-exit)
    # Idle first, so that whatever the stopped server leaves unread comes after the signal.
    xvfb_wait_idle "$pid" "showing the main window"
    kill -STOP "$XVFB_PID"
    kill -TERM "$pid"
    display_wait_until "the program to wait for the stopped server, its requests unread" \
      waits_with_requests_unread
    kill -KILL "$XVFB_PID"
    ;;
  window) xdotool windowclose "$window" ;;
  *) display_fail "unknown way to lose the display: $how" ;;
esac

# A hang or a spin shows as a program still running when the deadline passes.
if ! display_poll display_ended "$pid"; then
  cpu=$(ps -o pcpu= -p "$pid" || true)
  display_fail "timed out after $display_timeout s waiting for the program to end once the display" \
    "went (CPU ${cpu:-?}%)"
fi
display_wait_exit "$pid"
pid=
[ "$display_status" -eq 1 ] ||
  display_fail "exit status $display_status, expected 1; standard error: $(cat "$work/stderr")"
lines=$(wc -l <"$work/stderr")
[ "$lines" -eq 1 ] || display_fail "expected one line on standard error, got: $(cat "$work/stderr")"
grep -Eq '^twirly: lost the display: .+$' "$work/stderr" ||
  display_fail "unexpected message: $(cat "$work/stderr")"
echo "$how: $(cat "$work/stderr")"
