#!/usr/bin/env bash
# TWIRLY read with pyatspi as a screen reader reads it, on a private session bus and
# accessibility bus (the launcher announces the bus on the X root window).
#   atspi_screen_reader_test.sh TWIRLY      (run by tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
twirly=$1
# shellcheck source=private_buses.sh
source "$(dirname "$0")/private_buses.sh"
command -v dbus-daemon xdotool >/dev/null && [ -x $a11y_launcher ] || { echo "missing dbus-daemon, xdotool or the launcher" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "no pyatspi for /usr/bin/python3" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/atspi-reader.XXXXXX")
chmod 0700 "$work"
pids=()
finish() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
export XDG_RUNTIME_DIR=$work
a11y_private_buses "$work"
"$twirly" &
twirly_pid=$!
pids=($twirly_pid "${pids[@]}")
set +e
timeout 100 /usr/bin/python3 -W ignore::DeprecationWarning "$here/atspi_walk.py" "$twirly_pid"
status=$?
set -e
[ "$status" -eq 0 ] && echo "the screen reader heard TWIRLY as expected"
exit "$status"
