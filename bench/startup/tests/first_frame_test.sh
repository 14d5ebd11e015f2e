#!/usr/bin/env bash
# first_frame on the X display: a picture put in the same flush as the map is seen, a window
# mapped with no picture is no frame, and the shared objects counted are those ldd lists.
#   first_frame_test.sh FIRST_FRAME LEAST_XCB WINDOW_WITHOUT_PICTURE
set -euo pipefail
watch=$1 least=$2 blank=$3
fail() {
  echo "first_frame_test: $*" >&2
  exit 1
}
figure() { awk -v name="$1" '$1 == name { print $2 }' <<<"$2"; }

out=$("$watch" 0 "$least") || fail "no frame from the least client"
frame=$(figure first-frame "$out")
[ -n "$frame" ] && [ "$frame" -gt 0 ] || fail "first frame at \"$frame\" us: $out"
peak=$(figure peak-rss-kb "$out")
[ -n "$peak" ] && [ "$peak" -gt 0 ] || fail "peak RSS \"$peak\" kB: $out"
listed=$(ldd "$least" | grep -vc 'linux-vdso')
[ "$(figure shared-objects "$out")" = "$listed" ] ||
  fail "$(figure shared-objects "$out") shared objects counted, ldd lists $listed"

if "$watch" --within 1 0 "$blank" >/dev/null 2>"${TMPDIR:-/tmp}/first_frame_test.$$"; then
  rm -f "${TMPDIR:-/tmp}/first_frame_test.$$"
  fail "a window with no picture was taken for a frame"
fi
grep -q 'no frame' "${TMPDIR:-/tmp}/first_frame_test.$$" ||
  fail "$(cat "${TMPDIR:-/tmp}/first_frame_test.$$")"
rm -f "${TMPDIR:-/tmp}/first_frame_test.$$"
