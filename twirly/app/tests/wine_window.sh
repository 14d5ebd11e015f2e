#!/usr/bin/env bash
# The Windows build's program under Wine, in a window on the display tests/xvfb/run.sh
# provides, with no window manager, used by keyboard as a person would: after each group of
# keys the window's pixels must equal the headless driver's picture after the same keys. Then
# Exit ends the program with status 0 and nothing on standard error.
#
#   wine_window.sh --dpi N TWIRLY_EXE TWIRLY_SNAPSHOT PREFIX
#
# The desktop's density is N (Wine's LogPixels), and the reference is drawn at the same
# density. PREFIX is the test's own Wine prefix, made on its first run. Without a window
# manager Wine draws no frame: each X window is a Windows window's client area, which is
# what the headless pictures show. Skips (77) when the Windows build or Wine is not there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool /usr/bin/import /usr/bin/compare
[ "${1:-}" = --dpi ] || { echo "usage: $0 --dpi N TWIRLY_EXE TWIRLY_SNAPSHOT PREFIX" >&2; exit 2; }
dpi=$2
exe=$3
snapshot=$4
prefix=$5
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
wine_setup "$exe" "$prefix" "$dpi"
work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-wine.XXXXXX")
finish() {
  wine_finish
  rm -rf "$work"
}
trap finish EXIT

wine_start "$exe" "$work/stderr"
pid=$wine_pid
window=$(wine_window '^Twirly$')
xvfb_focus "$window"

# The dialog or message box on top: the newest shown window with a name besides the frame
# (pull-downs have none), the last in the stacking order.
top_window() {
  xdotool search --onlyvisible --name . 2>/dev/null | grep -vx -- "$window" | tail -n 1
}

shoot() { # FILE.png
  if [ "$target" = top ]; then
    shown=$(top_window)
    [ -n "$shown" ] || return 1
  fi
  display_shown="window $shown"
  xvfb_screenshot "$shown" "$1" 2>/dev/null
}

mapfile -t steps < <(grep -v '^#' "$here/keyboard_session.steps")
pressed=()
step=0
for entry in "${steps[@]}"; do
  step=$((step + 1))
  target=${entry%%|*}
  group=${entry#*|}
  read -r -a keys <<<"$group"
  for key in "${keys[@]}"; do
    xdotool key --delay 20 "$key"
    # Each key's work (a pull-down or a dialog opening) lands before the next key.
    xvfb_wait_idle "$pid" "$key"
  done
  pressed+=("${keys[@]}")
  "$snapshot" --dpi "$dpi" "$work/expected-$step.png" "${pressed[@]}"
  expected=$work/expected-$step.png
  shown=$window
  if [ "$target" = top ]; then
    expected=$work/expected-$step.png.top.png
    [ -f "$expected" ] || display_fail "after keys \"${pressed[*]}\" the reference has no dialog"
  fi
  display_expect_picture "$expected" "wine-window-$dpi-$step" \
    "after keys \"${pressed[*]}\" ($target)" shoot
  echo "step $step (${group:-start}, $target): the window equals the headless picture"
done

# Exit, from the menu, ends the program with status 0 and nothing on standard error.
xdotool key alt+o x
display_expect_clean_exit "$pid" "$work/stderr"
wine_pid=
echo "Exit ended the program with status 0"
