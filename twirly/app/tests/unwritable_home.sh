#!/usr/bin/env bash
# With a home and a cache folder the program cannot write to, nothing but its own line ever
# reaches standard error: a run on a real window, through a dialog to Exit, writes nothing
# there, and a run without a display writes exactly its one line. The home holds a font of the
# user's own, as many homes do, which anything that looked fonts up would want to cache.
#
#   unwritable_home.sh TWIRLY FONT_FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool setpriv
twirly=$1
font=$2

# Reachable by another user wherever the caller's own temporary folder is.
work=$(mktemp -d /tmp/twirly-unwritable-home.XXXXXX)
chmod 0755 "$work"
pid=
finish() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# Every folder is writable to root: then the program runs as a user of its own.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user="twirly-test"
  if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$user" 2>/dev/null || id -u "$user" >/dev/null
  fi
  as_user=(setpriv "--reuid=$(id -u "$user")" "--regid=$(id -g "$user")" --clear-groups --)
fi

home=$work/home
mkdir -p "$home/.fonts" "$home/.cache"
cp "$font" "$home/.fonts/"
cp "$twirly" "$work/twirly"
chmod 0755 "$work/twirly"
chmod -R a-w "$home"
if "${as_user[@]}" touch "$home/.cache/probe" 2>/dev/null; then
  display_fail "the program's user can write to $home/.cache: the test would show nothing"
fi
in_home=(env HOME="$home" XDG_CACHE_HOME="$home/.cache")

# The subshell becomes the program, so that its process id is the program's.
(exec "${as_user[@]}" "${in_home[@]}" "$work/twirly") 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")
xvfb_focus "$window"
xdotool key alt+o b
xvfb_focused_window_besides "$window" >/dev/null
xdotool key Escape
main_has_keyboard() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
}
display_wait_until "the main window to take the keyboard back from the about box" main_has_keyboard
xdotool key alt+o x
display_poll display_ended "$pid" ||
  display_fail "timed out after $display_timeout s waiting for the program to end at Exit"
display_wait_exit "$pid"
status=$display_status
pid=
[ "$status" -eq 0 ] || display_fail "exit status $status after Exit"
[ ! -s "$work/stderr" ] || display_fail "standard error after Exit: $(cat "$work/stderr")"

status=0
err=$("${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "${in_home[@]}" "$work/twirly" \
  2>&1 >/dev/null </dev/null) || status=$?
[ "$status" -eq 1 ] || display_fail "exit status $status without a display, expected 1"
[ "$err" = "twirly: cannot open a display: WAYLAND_DISPLAY is not set; DISPLAY is not set" ] ||
  display_fail "without a display, standard error is not the one line: $err"
echo "with an unwritable home and cache: nothing on standard error after Exit, one line without a display"
