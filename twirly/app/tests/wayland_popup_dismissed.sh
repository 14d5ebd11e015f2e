#!/usr/bin/env bash
# A pull-down configured and dismissed by the compositor in one go, as wlroots does when the
# keyboard goes to another window while one is open: the configure and the popup_done reach
# the program together, and from then on the pull-down's xdg_surface has no role, so that an
# ack or a commit on it is a protocol error (a compositor of our own,
# tests/wayland/scale_compositor.cpp, does the same). The program must take the pull-down down
# without either, open it again on the next key, and go on with its frame.
#
#   wayland_popup_dismissed.sh TWIRLY SCALE_COMPOSITOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
twirly=$1
compositor=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-popup-dismissed.XXXXXX")
chmod 0700 "$work"
pid=
wl_compositor_pid=
finish() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  [ -z "$wl_compositor_pid" ] || kill "$wl_compositor_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

ask() { wl_compositor_ask "$@"; }

wl_compositor_start "$compositor" "$work" 1
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY="$wl_compositor_socket" "$twirly" \
  2>"$work/stderr" &
pid=$!

# Each wait gives up at once when the program has ended, with what it said.
running() {
  kill -0 "$pid" 2>/dev/null || display_fail "the program ended: $(cat "$work/stderr")"
}
shown() {
  running
  [ "$(ask picture "$work/$1.ppm" "$1")" != none ]
}
popup_gone() {
  running
  [ "$(ask picture "$work/popup.ppm" popup)" = none ]
}
frame_sized() {
  running
  [[ "$(ask picture "$work/frame.ppm" frame)" == "ok $1 $2 "* ]]
}

display_wait_until "the program's first picture" shown frame
# The Options pull-down, the Background one and the Options one again, each dismissed.
for keys in alt+o alt+b alt+o; do
  [ "$(ask key "$keys")" = ok ] || display_fail "the compositor did not press $keys"
  display_wait_until "the pull-down of $keys" shown popup
  [ "$(ask dismiss)" = ok ] || display_fail "no pull-down to dismiss after $keys"
  display_wait_until "the program to take down the pull-down of $keys" popup_gone
done
[ "$(ask size 500 400)" = ok ] || display_fail "the compositor did not resize the frame"
display_wait_until "the frame's picture at 500 by 400" frame_sized 500 400
# Asked to end, as by the session: a clean exit, nothing on standard error.
kill -TERM "$pid"
display_expect_clean_exit "$pid" "$work/stderr"
pid=
echo "pull-downs dismissed with their configure: taken down three times, the frame goes on"
