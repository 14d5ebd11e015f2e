#!/usr/bin/env bash
# Runs a command on a private Xvfb display and always takes the display down afterwards.
#
#   tests/xvfb/run.sh [--screen WxHxD] [--without EXTENSION]... [--] command [args...]
#
# --without leaves an extension out of the server (MIT-SHM, as on a remote display).
# Xvfb chooses a free display itself (-displayfd), so runs may go in parallel. The command
# sees DISPLAY set and WAYLAND_DISPLAY unset, XVFB_PID naming the server (for tests that end
# it), and its exit status becomes ours. Without a
# session bus, DBUS_SESSION_BUS_ADDRESS is set to "disabled:" so that the libraries under test
# do not try to start one for the new display. Exits 77 (the
# skip status the tests register with ctest) when Xvfb is not installed, and 2 when the display
# does not come up.
set -euo pipefail

screen=1280x1024x24
extensions=()
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --without) extensions+=(-extension "$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] [--without EXTENSION]... [--] command [args...]" >&2; exit 2; }

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "xvfb: Xvfb is not installed; skipping" >&2
  exit 77
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-run.XXXXXX")
xvfb_pid=
command_pid=
cleanup() {
  if [ -n "$command_pid" ]; then
    kill "$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the display number and a newline to the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset ${extensions[@]+"${extensions[@]}"} \
  3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!

display=
for _ in $(seq 1000); do
  if read -r display 2>/dev/null <"$workdir/display" && [ -n "$display" ]; then
    break
  fi
  display=
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.01
done
if [ -z "$display" ]; then
  echo "xvfb: the display did not come up:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 2
fi

# In the background, so that a signal to this script (a test's timeout) is handled at once
# rather than when the command ends; standard input stays the command's all the same.
env -u WAYLAND_DISPLAY DISPLAY=":$display" XVFB_PID="$xvfb_pid" \
  DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}" "$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
