#!/usr/bin/env bash
# The X11 driver on a real X display: x11_probe's windows stand where they were asked to, show
# the pixels it painted (again after a resize and after being unmapped), and the keys, typed
# text, clicks and close that xdotool makes come back as the driver's events.
#
#   probe_test.sh X11_PROBE X11_CLOSE_REQUEST      (run under tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../../../tests/xvfb/lib.sh"
display_require xdotool /usr/bin/import /usr/bin/convert
probe=$1
close_request=$2

work=$(mktemp -d)
probe_pid=
cleanup() {
  [ -z "$probe_pid" ] || kill "$probe_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # what expected actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected $2, got $3" >&2
    failures=$((failures + 1))
  fi
}
check_pixels() { # window picture-name "x y colour"...
  local window=$1 name=$2 spot
  shift 2
  xvfb_screenshot "$window" "$work/$name.png"
  for spot in "$@"; do
    set -- $spot
    check "$name pixel at $1,$2" "$3" "$(xvfb_pixel "$work/$name.png" "$1" "$2")"
  done
}

"$probe" >"$work/events" 2>"$work/errors" &
probe_pid=$!
frame=$(xvfb_find_window '^x11-probe$')
dialog=$(xvfb_find_window '^x11-probe-dialog$')
popup=$(xvfb_find_window '^x11-probe-popup$')
display_wait_for_line "$work/events" '^ready'

# No window manager here: every window stands exactly where it was asked to, and the
# pull-down, shown last, has left the keyboard with the frame.
check "frame geometry" "50 60 200 150" "$(xvfb_geometry "$frame")"
check "dialog geometry" "300 100 120 80" "$(xvfb_geometry "$dialog")"
check "popup geometry" "400 300 80 60" "$(xvfb_geometry "$popup")"
check "focus after showing" "$frame" "$(xdotool getwindowfocus)"

check_pixels "$frame" frame "0 0 FF0000" "99 74 FF0000" "100 0 00FF00" "199 74 00FF00" \
  "0 75 0000FF" "99 149 0000FF" "100 75 123456" "199 149 123456"
# Every pixel of the frame, against the same quadrants drawn by ImageMagick.
"$display_convert" -size 200x150 xc:'#0000FF' +antialias \
  -fill '#FF0000' -draw 'rectangle 0,0 99,74' -fill '#00FF00' -draw 'rectangle 100,0 199,74' \
  -fill '#123456' -draw 'rectangle 100,75 199,149' "$work/expected-frame.png"
check "frame pixels unlike the painted quadrants" 0 \
  "$(display_differing_pixels "$work/frame.png" "$work/expected-frame.png")"
check_pixels "$dialog" dialog "0 0 ABCDEF" "119 79 ABCDEF"
check_pixels "$popup" popup "0 0 FEDCBA" "79 59 FEDCBA"

xvfb_focus "$frame"
xdotool key F5 a shift+b ctrl+c alt alt+f KP_8 slash
# xdotool types a letter the keymap lacks by binding it to a spare key for a moment; the
# delay keeps the binding until the probe has read the key.
xdotool type --delay 200 'é'
xdotool key F10 Return KP_Enter Escape Left Next Delete
display_wait_for_line "$work/events" '^key_up s1 delete'
xvfb_click "$frame" 30 40
xvfb_click "$popup" 10 20 3
display_wait_for_line "$work/events" '^pointer_up s3'

# F2 makes the probe capture the pointer, F3 lets it go. Captured, every click belongs to the
# frame, in the frame's coordinates, even one on no window or on the pull-down; the first
# click comes where the pointer already stands, over the pull-down.
xdotool key F2
display_wait_for_line "$work/events" '^key_up s1 f2'
xdotool click 1
xdotool mousemove 600 500 click 1
xvfb_click "$popup" 10 20
display_wait_for_line "$work/events" '^pointer_up s1 360 260'
xdotool key F3
display_wait_for_line "$work/events" '^key_up s1 f3'
sleep 0.1 # the release of the grab travels on the probe's own connection
xdotool mousemove 600 500 click 1
xvfb_click "$popup" 10 20
display_wait_for_line "$work/events" '^pointer_up s3 10 20 b1'
# Not captured, the drag and the release still belong to the window that had the press, at
# their true positions outside it.
xdotool mousemove --window "$popup" 10 20 mousedown 1
xdotool mousemove --window "$frame" 10 10 mouseup 1
display_wait_for_line "$work/events" '^pointer_up s3 -340 -230'

# Grows to the right and down, clear of the dialog and the pull-down.
xdotool windowsize "$frame" 240 180
display_wait_for_line "$work/events" '^resized s1'
check_pixels "$frame" resized "0 0 FF0000" "119 89 FF0000" "120 0 00FF00" "239 89 00FF00" \
  "0 90 0000FF" "119 179 0000FF" "120 90 123456" "239 179 123456"

# Xvfb keeps no pixels of an unmapped window; the driver reports the exposure and the probe
# presents again. The server queues the exposure before the click that follows the map, and
# the probe answers its events in order: once the click is reported, the exposure has been
# answered, or it never will be.
exposures=$(grep -c '^exposed s1' "$work/events" || true)
xdotool windowunmap --sync "$frame"
xdotool windowmap --sync "$frame"
xvfb_click "$frame" 20 30
display_wait_for_line "$work/events" '^pointer_up s1 20 30 '
check "exposures reported after the map" yes \
  "$([ "$(grep -c '^exposed s1' "$work/events" || true)" -gt "$exposures" ] && echo yes || echo no)"
check_pixels "$frame" remapped "0 0 FF0000" "239 179 123456"

# With no window manager to do it, the driver itself moves the dialog by a press on it, and
# resizes it by a right press, following the pointer until the release; the release is the
# move's, not the program's.
# Clear of the frame and the pull-down, which would hide part of it from the picture.
xdotool mousemove --window "$dialog" 10 10 mousedown 1 mousemove_relative 40 30 \
  mousemove_relative 10 5 mouseup 1
display_wait_for_line "$work/events" '^moved s2 350 135'
check "dialog geometry after the move" "350 135 120 80" "$(xvfb_geometry "$dialog")"
xdotool mousemove --window "$dialog" 110 70 mousedown 3 mousemove_relative 25 15 mouseup 3
display_wait_for_line "$work/events" '^resized s2 145 95'
check "dialog geometry after the resize" "350 135 145 95" "$(xvfb_geometry "$dialog")"
# The probe paints the new size in its own time.
for _ in $(seq 40); do
  xvfb_screenshot "$dialog" "$work/dialog-resized.png"
  [ "$(xvfb_pixel "$work/dialog-resized.png" 144 94)" = ABCDEF ] &&
    [ "$(xvfb_pixel "$work/dialog-resized.png" 0 0)" = ABCDEF ] && break
  sleep 0.05
done
check_pixels "$dialog" dialog-resized "0 0 ABCDEF" "144 94 ABCDEF"

# The host's close button: a close request for the dialog, then one for the frame, whereupon
# the probe ends.
"$close_request" "$dialog"
"$close_request" "$frame"
status=0
wait "$probe_pid" || status=$?
probe_pid=
check "probe exit status" 0 "$status"

grep -v '^exposed ' "$work/events" >"$work/session" || true
if ! diff -u "$here/probe_session.expected" "$work/session" >&2; then
  echo "FAIL: the events differ from probe_session.expected" >&2
  failures=$((failures + 1))
fi
if [ -s "$work/errors" ]; then
  echo "probe's standard error:" >&2
  cat "$work/errors" >&2
fi
[ "$failures" -eq 0 ] || exit 1
echo "probe_test: all checks passed"
