#!/usr/bin/env bash
# The program's own window, as a task switcher sees it: its _NET_WM_ICON must be the icon
# picture of that size, pixel for pixel (run under tests/xvfb/run.sh).
#
#   window_icon.sh TWIRLY ICON.png
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool xprop od
twirly=$1
png=$2

pid=
# Ended while the display is still there: the program asked to quit closes its window and
# ends; one whose display goes first would be left behind.
finish() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
trap finish EXIT
"$twirly" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")

# Width, height, then each pixel as AARRGGBB, one value a line.
property=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
  sed -n 's/^_NET_WM_ICON = //p' | tr -d ' ' | tr ',' '\n')
[ -n "$property" ] || display_fail "the window has no _NET_WM_ICON"
actual=$(tail -n +3 <<<"$property" | while read -r value; do printf '%08X\n' "$value"; done)
size=$(/usr/bin/identify -format '%w %h' "$png")
[ "$(head -n 2 <<<"$property" | tr '\n' ' ')" = "$size " ] ||
  display_fail "the icon is $(head -n 2 <<<"$property" | tr '\n' 'x'), the picture $size"
expected=$("$display_convert" "$png" -depth 8 rgba:- | od -An -v -tx1 | tr -s ' \n' '\n\n' |
  grep . | paste - - - - | awk '{ print toupper($4 $1 $2 $3) }')
[ "$actual" = "$expected" ] ||
  display_fail "the window icon differs from $png in $(diff <(echo "$expected") <(echo "$actual") |
    grep -c '^>') pixels"
echo "window_icon: twirly's window carries $png"
