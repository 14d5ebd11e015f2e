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
wl_compositor_pid=
finish() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  [ -z "$wl_compositor_pid" ] || kill "$wl_compositor_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

wl_compositor_start "$compositor" "$work" 1
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY="$wl_compositor_socket" "$twirly" \
  2>"$work/stderr" &
pid=$!

shown() { [ "$(wl_compositor_ask picture "$work/frame.ppm" frame)" != none ]; }
display_wait_until "the program's first picture" shown
[ "$(wl_compositor_ask error)" = ok ] || display_fail "the compositor did not post the error"
display_wait_exit "$pid"
pid=
[ "$display_status" -eq 1 ] || display_fail "exit status $display_status after a protocol error, wanted 1"
lines=$(wc -l <"$work/stderr")
[ "$lines" -eq 1 ] || display_fail "$lines lines on standard error, wanted one: $(cat "$work/stderr")"
grep -Eq '^twirly: lost the display: .*protocol error 1 .*\(.*a protocol error the test asked for\)$' \
  "$work/stderr" || display_fail "standard error: $(cat "$work/stderr")"
echo "protocol error: status 1 and one line: $(cat "$work/stderr")"
