#!/usr/bin/env bash
# The display goes away under the running program: it ends at once, with status 1 and one
# line on standard error, however the display went and whatever window was open.
#
#   display_lost.sh TWIRLY server|server-dialog|server-at-exit|window
#     server          the X server ends while the main window is idle
#     server-dialog   the X server ends while the options dialog is open
#     server-at-exit  the X server ends while the program, told to end, takes its windows
#                     down: the server is stopped first, so that the program is waiting for
#                     its answer when it goes
#     window          another client destroys the main window's X window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
xvfb_require xdotool
twirly=$1
how=$2
[ -n "${XVFB_PID:-}" ] || xvfb_fail "XVFB_PID is not set; run under tests/xvfb/run.sh"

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

case $how in
  server) kill "$XVFB_PID" ;;
  server-dialog)
    xvfb_focus "$window"
    xdotool key alt+o n
    for _ in $(seq 100); do
      [ "$(xdotool search --pid "$pid" --name . 2>/dev/null | wc -l)" -ge 2 ] && break
      sleep 0.05
    done
    kill "$XVFB_PID"
    ;;
  server-at-exit)
    kill -STOP "$XVFB_PID"
    kill -TERM "$pid"
    sleep 0.5
    kill -KILL "$XVFB_PID"
    ;;
  window) xdotool windowclose "$window" ;;
  *) xvfb_fail "unknown way to lose the display: $how" ;;
esac

# At once: a hang or a spin shows as a program still running after five seconds.
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  cpu=$(ps -o pcpu= -p "$pid" || true)
  xvfb_fail "still running 5 s after the display went (CPU ${cpu:-?}%)"
fi
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 1 ] || xvfb_fail "exit status $status, expected 1; standard error: $(cat "$work/stderr")"
lines=$(wc -l <"$work/stderr")
[ "$lines" -eq 1 ] || xvfb_fail "expected one line on standard error, got: $(cat "$work/stderr")"
grep -Eq '^twirly: lost the display: .+$' "$work/stderr" ||
  xvfb_fail "unexpected message: $(cat "$work/stderr")"
echo "$how: $(cat "$work/stderr")"
