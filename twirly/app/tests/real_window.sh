#!/usr/bin/env bash
# The program in a real window on the display tests/xvfb/run.sh provides, used by keyboard as
# a person would: after each group of keys the window's pixels must equal the headless
# driver's picture after the same keys.
#
#   real_window.sh [--without-shm] [--dpi N] TWIRLY TWIRLY_SNAPSHOT
#
# With --dpi the display's resource database says Xft.dpi: N first, as a desktop at that
# density does, and the reference is drawn at the same density; at the end the desktop goes
# back to 96 dpi while the program runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool /usr/bin/import /usr/bin/compare
density=()
# --without-shm: the server must lack MIT-SHM (run.sh --without MIT-SHM), so that the
# pictures go by PutImage alone.
if [ "${1:-}" = --without-shm ]; then
  display_require xdpyinfo
  ! xdpyinfo -queryExtensions | grep -q MIT-SHM || display_fail "the server offers MIT-SHM"
  shift
fi
if [ "${1:-}" = --dpi ]; then
  display_require xrdb
  printf 'Xft.dpi:\t%s\n' "$2" | xrdb -merge
  density=(--dpi "$2")
  shift 2
fi
twirly=$1
snapshot=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-real.XXXXXX")
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$window"

mapfile -t steps < <(grep -v '^#' "$here/keyboard_session.steps")
[ ${#density[@]} -eq 0 ] || steps+=("frame|dpi=96")

shoot() { # FILE.png
  [ "$target" != top ] || shown=$(xvfb_focused_window_besides "$window")
  display_shown="window $shown"
  xvfb_screenshot "$shown" "$1"
}

pressed=()
step=0
for entry in "${steps[@]}"; do
  step=$((step + 1))
  target=${entry%%|*}
  group=${entry#*|}
  read -r -a keys <<<"$group"
  for key in "${keys[@]}"; do
    if [[ $key == dpi=* ]]; then
      printf 'Xft.dpi:\t%s\n' "${key#dpi=}" | xrdb -merge
    else
      xdotool key --delay 20 "$key"
    fi
    # Each key's work (a pull-down or a dialog opening, the keyboard moving to it) lands
    # before the next key goes to whichever window has the keyboard then.
    xvfb_wait_idle "$pid" "$key"
  done
  pressed+=("${keys[@]}")
  "$snapshot" "${density[@]}" "$work/expected-$step.png" "${pressed[@]}"
  expected=$work/expected-$step.png
  shown=$window
  if [ "$target" = top ]; then
    expected=$work/expected-$step.png.top.png
    [ -f "$expected" ] || display_fail "after keys \"${pressed[*]}\" the reference has no dialog"
  fi
  # The window repaints in its own time: look until it matches or time runs out. Which window
  # is on top is looked up each time too: until the program has read the keys, the dialog the
  # message box will cover still has the keyboard.
  display_expect_picture "$expected" "real-window-$step" "after keys \"${pressed[*]}\" ($target)" shoot
  echo "step $step (${group:-start}, $target): the window equals the headless picture"
done

# Closing the window ends the program with status 0 and nothing on standard error.
xdotool key alt+o x
display_wait_exit "$pid"
pid=
[ "$display_status" -eq 0 ] || { echo "exit status $display_status" >&2; exit 1; }
[ ! -s "$work/stderr" ] || { echo "standard error: $(cat "$work/stderr")" >&2; exit 1; }
