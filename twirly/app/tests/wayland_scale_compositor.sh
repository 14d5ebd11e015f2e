#!/usr/bin/env bash
# The program's scales on a compositor of our own (tests/wayland/scale_compositor.cpp), which
# offers what sway does not: a fractional scale with a viewport, and outputs that go away.
# After each change the picture the program committed must have the size the scale asks for
# (fractional: the logical size times the scale, rounded, with a viewport to the logical size
# and buffer scale 1; whole: whole logical units, buffer scale N), and its pixels must equal
# the headless driver's picture of the same state: the main window, and at a fractional scale
# also the pull-down and the dialog the compositor's keyboard opens. On a touch screen a finger
# chooses from a pull-down, presses a dialog's buttons and takes the program's own title bar.
#
#   wayland_scale_compositor.sh TWIRLY TWIRLY_SNAPSHOT SCALE_COMPOSITOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The waits of the other Wayland tests (display_poll), on a compositor of its own.
# shellcheck source=../../../tests/wayland/lib.sh
source "$here/../../../tests/wayland/lib.sh"
twirly=$1
snapshot=$2
compositor=$3
display_require /usr/bin/compare

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-scales.XXXXXX")
chmod 0700 "$work"
pid=
wl_compositor_pid=
finish() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$wl_compositor_pid" ] || kill "$wl_compositor_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "scales: $*" >&2
  exit 1
}

ask() { wl_compositor_ask "$@"; }

# start COMPOSITOR-ARGS...: the compositor, then the program on it.
start() {
  stop
  wl_compositor_start "$compositor" "$work" "$@"
  env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY="$wl_compositor_socket" "$twirly" \
    2>"$work/stderr" &
  pid=$!
  setup="$*"
  done_so_far=()
}

stop() {
  [ -n "$pid" ] || return 0
  kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/stderr")"
  kill "$pid"
  wait "$pid" || true
  pid=
  [ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
  echo quit >&"$wl_compositor_to" 2>/dev/null || true
  display_wait_exit "$wl_compositor_pid"
  wl_compositor_pid=
  [ "$display_status" -eq 0 ] || fail "$setup: the compositor ended with status $display_status"
}

# The buffer lengths a picture of LENGTH device pixels needs at a scale of PER_120 (whole:
# multiples of 120): "BUFFER DESTINATION", the destination -1 for a whole scale.
buffer_for() {
  awk -v length_="$1" -v per_120="$2" -v fractional="$3" 'BEGIN {
    if (!fractional) {
      n = per_120 / 120; units = int((length_ + n - 1) / n); print units * n, -1; exit
    }
    for (logical = 0; int((logical * per_120 + 60) / 120) < length_; logical++) {}
    print int((logical * per_120 + 60) / 120), logical
  }'
}

# expect PER_120 FRACTIONAL WHAT WINDOW DPI [TOKEN...]: the latest picture of the program's
# main window (WINDOW frame), its dialog (top) or its pull-down (popup) against the reference
# started at DPI and given the same keys and changes of density. A pull-down must also stand
# where the reference has it, to within the compositor's unit. The compositor offers no
# decorations (as GNOME's does not): the program draws its own title bar and border.
expect() {
  local per_120=$1 fractional=$2 what=$3 window=$4 dpi=$5 answer width height
  shift 5
  local expected=$work/expected.png actual=$work/actual.ppm reference
  rm -f "$expected"*
  "$snapshot" --dpi "$dpi" --own-decorations "$expected" "$@"
  case $window in
    frame) reference=$expected ;;
    *) reference=$expected.$window.png ;;
  esac
  [ -f "$reference" ] || fail "$setup, $what: the reference has no $window window"
  read -r width height < <(/usr/bin/identify -format '%w %h\n' "$reference")
  local bw dw bh dh buffer_scale=1
  read -r bw dw < <(buffer_for "$width" "$per_120" "$fractional")
  read -r bh dh < <(buffer_for "$height" "$per_120" "$fractional")
  [ "$fractional" = 1 ] || buffer_scale=$((per_120 / 120))
  local wanted="ok $bw $bh $buffer_scale $dw $dh" differ= placed=yes
  local px= py= x y
  [ "$window" != popup ] ||
    read -r px py < <(awk '$1 == "popup" { print $2, $3 }' "$expected.spots")
  if display_poll shown_as_wanted; then
    echo "$setup, $what: ${width}x$height at $per_120/120 in a ${bw}x$bh buffer${px:+ at $x,$y, the reference at $px,$py}, equal to the headless picture"
    last_wanted=$wanted
    last_size="$width $height"
    return 0
  fi
  local keep=${TWIRLY_TEST_PICTURES:-$PWD/test-pictures}
  mkdir -p "$keep"
  cp "$reference" "$keep/scales-expected.png"
  [ ! -f "$work/actual.png" ] || cp "$work/actual.png" "$keep/scales-actual.png"
  [ "$placed" = yes ] || fail "$setup, $what: the pull-down stands at $x,$y of the compositor, the reference at $px,$py"
  fail "$setup, $what: timed out after $display_timeout s waiting for the picture; the compositor has \"$answer\", wanted \"$wanted\"${differ:+, $differ pixels differ} (pictures in $keep)"
}

# shown_as_wanted: (within expect) whether the compositor's latest picture of the window is
# the one wanted.
shown_as_wanted() {
  answer=$(ask picture "$actual" "$window")
  if [ -n "$px" ]; then
    read -r _ _ _ _ _ _ x y <<<"$answer"
    placed=$(awk -v x="${x:-0}" -v y="${y:-0}" -v px="$px" -v py="$py" -v s="$per_120" 'BEGIN {
      dx = x * s / 120 - px; dy = y * s / 120 - py
      print (dx * 120 < s && -dx * 120 < s && dy * 120 < s && -dy * 120 < s) ? "yes" : "no" }')
    answer=$(cut -d ' ' -f 1-6 <<<"$answer")
  fi
  [ "$answer" = "$wanted" ] && [ "$placed" = yes ] || return 1
  /usr/bin/convert "$actual" -crop "${width}x$height+0+0" +repage "$work/actual.png"
  differ=$(display_differing_pixels "$reference" "$work/actual.png")
  [ "$differ" = 0 ]
}

# first_shown: the compositor's first picture of the window was the one at its scale, not one
# painted before the scale was known.
first_shown() {
  local first
  first=$(ask first)
  [ "$first" = "$last_wanted" ] || fail "$setup: the window first showed \"$first\", not \"$last_wanted\""
}

# A window keeps its size in the compositor's units, whoever gave it, through any number of
# changes of scale; its device size at each is that size times the scale, rounded. So each
# reference is the headless picture after the same changes of density, each with the host's
# resize to that size.
#
# rescale PER_120...: the compositor's preferred scale changes to each in turn, and the
# window is expected at its logical size $logical_width x $logical_height at each; the
# reference's tokens grow in $tokens.
device_length() {
  awk -v length_="$1" -v per_120="$2" 'BEGIN { print int((length_ * per_120 + 60) / 120) }'
}
rescale() {
  local per_120 dpi size
  for per_120 in "$@"; do
    ask scale "$per_120" >/dev/null
    dpi=$(device_length 96 "$per_120")
    size=$(device_length "$logical_width" "$per_120")x$(device_length "$logical_height" "$per_120")
    tokens+=("dpi=$dpi" "size:$size")
    expect "$per_120" 1 "$logical_width x $logical_height at $per_120/120" frame 96 "${tokens[@]}"
  done
}

# The size the program gives its window at 96 dpi: its size in the compositor's units wherever
# the program's first guess of the scale is 1.
"$snapshot" --own-decorations "$work/plain.png"
read -r logical_width logical_height < <(/usr/bin/identify -format '%w %h\n' "$work/plain.png")

# A fractional scale of 1.5 from the start, then changed by the compositor.
start --fractional 180 1
tokens=()
expect 180 1 "preferred 1.5" frame 96 dpi=144
first_shown
tokens=(dpi=144)
rescale 240 150 120

# From 1 through 1.5, 2, 1.25 and 1.75 and back: every size the scale's, and at 1 the first.
start --fractional 120 1
tokens=()
expect 120 1 "preferred 1" frame 96
first_size=$last_size
rescale 180 240 150 120 210 150 120
[ "$last_size" = "$first_size" ] ||
  fail "$setup: back at scale 1 the window is $last_size, first it was $first_size"

# Resized by the user at 1.5: the compositor's new size holds through the changes of scale.
rescale 180
ask size 500 400 >/dev/null
logical_width=500 logical_height=400
tokens+=("size:$(device_length 500 180)x$(device_length 400 180)")
expect 180 1 "resized to 500 x 400 at 1.5" frame 96 "${tokens[@]}"
rescale 240 150 120 210 180

# The pull-down and the dialog at a fractional scale.
start --fractional 180 1
expect 180 1 "shown at 1.5" frame 96 dpi=144
ask key alt+o >/dev/null
expect 180 1 "pull-down at 1.5" popup 96 dpi=144 alt+o
ask key Escape alt+o n >/dev/null
expect 180 1 "dialog at 1.5" top 96 dpi=144 alt+o Escape alt+o n
ask key Escape >/dev/null
expect 180 1 "dialog closed at 1.5" frame 96 dpi=144 alt+o Escape alt+o n Escape

# The fractional scale wins over the output's whole one.
start --fractional 180 2
expect 180 1 "preferred 1.5 on an output of scale 2" frame 192 dpi=144

# Whole scales: the window moved to the output of scale 2 and back, and that output unplugged
# while the window is on it.
start 1 2
expect 120 0 "on output 1 (scale 1)" frame 96
ask enter 2 >/dev/null
expect 240 0 "on output 2 (scale 2)" frame 96 dpi=192
ask enter 1 >/dev/null
expect 120 0 "back on output 1" frame 96 dpi=192 dpi=96
ask enter 2 >/dev/null
expect 240 0 "on output 2 again" frame 96 dpi=192 dpi=96 dpi=192
ask remove 2 >/dev/null
expect 240 0 "output 2 removed under it" frame 96 dpi=192 dpi=96 dpi=192
ask enter 1 >/dev/null
expect 120 0 "moved to the remaining output" frame 96 dpi=192 dpi=96 dpi=192 dpi=96

# Before the window is on any output the first one's scale holds.
start 2 1
expect 240 0 "first output of scale 2" frame 192
first_shown

# A touch screen, at a scale of 2: a finger acts as the left button where it touches, on the
# main window, its pull-down and its dialog, each in the compositor's units of that window.
# spot KIND N TOKEN...: where the headless program has that spot after TOKENs, in units of
# the compositor (device pixels halved).
spot() {
  local kind=$1 n=$2
  shift 2
  rm -f "$work/spots.png"*
  "$snapshot" --dpi 192 --own-decorations "$work/spots.png" dpi=192 "$@"
  awk -v k="$kind" -v n="$n" '$1 == k && ($2 == n || n == "") {
    if (n == "") print $2 / 2, $3 / 2; else print $3 / 2, $4 / 2 }' "$work/spots.png.spots"
}
# tap WINDOW X Y: a finger down and up at X Y of the window.
tap() {
  [ "$(ask touch 0 "$2" "$3" "$1")" != none ] || fail "$setup: no $1 window to touch"
  ask touch-up 0 >/dev/null
}
start --touch 2
expect 240 0 "shown with a touch screen" frame 192 dpi=192
read -r x y < <(spot title 0)
tap frame "$x" "$y"
expect 240 0 "the Options pull-down by touch" popup 192 dpi=192 menu:0
read -r px py < <(spot popup "" menu:0)
read -r x y < <(spot item 0 menu:0)
tap popup "$(awk -v a="$x" -v b="$px" 'BEGIN { print a - b }')" \
  "$(awk -v a="$y" -v b="$py" 'BEGIN { print a - b }')"
expect 240 0 "its first item chosen by touch: the dialog" top 192 dpi=192 menu:0 menu:0:0
ask key 7 >/dev/null
# A touch the compositor takes over is a release away from every window: the pressed button
# takes the focus, as a press does, and does nothing.
read -r x y < <(spot control 2 menu:0 menu:0:0)
ask touch 0 "$x" "$y" top >/dev/null
ask touch-cancel >/dev/null
expect 240 0 "7 typed, a touch on Esc=Cancel cancelled" top 192 dpi=192 menu:0 menu:0:0 7 \
  control-cancel:2
# Only the first finger counts: a second one that taps Esc=Cancel while the first is down on OK
# does nothing, and OK is pressed when the first lifts.
read -r x y < <(spot control 1 menu:0 menu:0:0)
read -r x2 y2 < <(spot control 2 menu:0 menu:0:0)
ask touch 0 "$x" "$y" top >/dev/null
ask touch 1 "$x2" "$y2" top >/dev/null
ask touch-up 1 >/dev/null
ask touch-up 0 >/dev/null
expect 240 0 "OK touched, and a second finger on Esc=Cancel" frame 192 dpi=192 menu:0 menu:0:0 \
  7 control-cancel:2 control:1
# The program's own title bar moves the window by the touch's serial.
read -r x y < <(spot titlebar "")
read -r _ serial < <(ask touch 0 "$x" "$y" frame)
for _ in $(seq 100); do
  [ "$(ask moved)" != "ok $serial" ] || break
  sleep 0.05
done
[ "$(ask moved)" = "ok $serial" ] ||
  fail "$setup: a touch on the title bar (serial $serial) made no move by it: $(ask moved)"
ask touch-up 0 >/dev/null
echo "$setup: a touch on the title bar moved the window by its serial $serial"
stop
