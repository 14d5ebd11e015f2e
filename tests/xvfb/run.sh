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

display_name=xvfb
source "$(dirname "$0")/../display/lib.sh"
display_require Xvfb

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-run.XXXXXX")
display_server_begin "$workdir"

# Xvfb writes the display number and a newline to the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset ${extensions[@]+"${extensions[@]}"} \
  3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
display_server_pid=$!
display=
numbered() {
  read -r display 2>/dev/null <"$workdir/display" && [ -n "$display" ]
}
display_server_up Xvfb "$workdir/xvfb.log" numbered

display_run env -u WAYLAND_DISPLAY DISPLAY=":$display" XVFB_PID="$display_server_pid" \
  DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}" "$@"
