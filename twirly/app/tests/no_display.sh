#!/usr/bin/env bash
# With no display to open, the program says so in one line, naming both kinds it looks for,
# and ends with status 1.
set -u
program=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null </dev/null)
status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "expected one line, got: $err"; exit 1; }
case "$err" in
  "twirly: cannot open a display: WAYLAND_DISPLAY is not set; DISPLAY is not set") ;;
  *) echo "unexpected message: $err"; exit 1 ;;
esac
