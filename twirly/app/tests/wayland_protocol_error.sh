#!/usr/bin/env bash
# The compositor ends the program's connection with a protocol error (a compositor of our
# own, tests/wayland/scale_compositor.cpp, asked for one): the program ends with status 1 and
# exactly one line, its own, which carries the compositor's words; nothing of the library's.
#
#   wayland_protocol_error.sh TWIRLY SCALE_COMPOSITOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
twirly=$1
compositor=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-protocol-error.XXXXXX")
chmod 0700 "$work"
pid=
compositor_pid=
finish() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  [ -z "$compositor_pid" ] || kill "$compositor_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

ask() {
  local answer
  echo "$*" >&"${COMPOSITOR[1]}" || wl_fail "the compositor is gone"
  read -r -t "$wl_timeout" answer <&"${COMPOSITOR[0]}" ||
    wl_fail "the compositor did not answer \"$*\" in $wl_timeout s"
  echo "$answer"
}

coproc COMPOSITOR { XDG_RUNTIME_DIR=$work exec "$compositor" 1; }
compositor_pid=$COMPOSITOR_PID
read -r -t "$wl_timeout" ready socket <&"${COMPOSITOR[0]}" ||
  wl_fail "the compositor did not start in $wl_timeout s"
[ "$ready" = ready ] || wl_fail "the compositor said: $ready $socket"
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY="$socket" "$twirly" 2>"$work/stderr" &
pid=$!

shown() { [ "$(ask picture "$work/frame.ppm" frame)" != none ]; }
wl_wait_until "the program's first picture" shown
[ "$(ask error)" = ok ] || wl_fail "the compositor did not post the error"
wl_wait_exit "$pid"
pid=
[ "$wl_status" -eq 1 ] || wl_fail "exit status $wl_status after a protocol error, wanted 1"
lines=$(wc -l <"$work/stderr")
[ "$lines" -eq 1 ] || wl_fail "$lines lines on standard error, wanted one: $(cat "$work/stderr")"
grep -Eq '^twirly: lost the display: .*protocol error 1 .*\(.*a protocol error the test asked for\)$' \
  "$work/stderr" || wl_fail "standard error: $(cat "$work/stderr")"
echo "protocol error: status 1 and one line: $(cat "$work/stderr")"
