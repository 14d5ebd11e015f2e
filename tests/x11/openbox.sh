#!/usr/bin/env bash
# Runs a command under the window manager openbox on the display tests/xvfb/run.sh provides,
# and takes the window manager down afterwards.
#
#   tests/x11/openbox.sh [--no-click-focus] X11_WM_TOOL command [args...]
#
# --no-click-focus leaves a click inside a window to the program alone: the window manager
# neither focuses nor raises it then.
# openbox reads only the configuration beside this script and keeps its files in a folder of
# its own; the command starts once it manages the screen (it owns WM_S0 and has set
# _NET_SUPPORTING_WM_CHECK) and sees OPENBOX_PID. Exits 77 (the skip status the tests
# register with ctest) when openbox is not installed, 2 when it does not come up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
click_focus=yes
if [ "${1:-}" = --no-click-focus ]; then
  click_focus=no
  shift
fi
[ $# -gt 1 ] || { echo "usage: $0 [--no-click-focus] X11_WM_TOOL command [args...]" >&2; exit 2; }
wm_tool=$1
shift
[ -n "${DISPLAY:-}" ] || { echo "openbox: DISPLAY is not set; run under tests/xvfb/run.sh" >&2; exit 2; }
display_name=openbox
source "$here/../display/lib.sh"
display_require openbox

workdir=$(mktemp -d "${TMPDIR:-/tmp}/openbox.XXXXXX")
# openbox looks for the menu file in its configuration folder.
mkdir "$workdir/openbox"
if [ "$click_focus" = yes ]; then
  cp "$here/openbox-rc.xml" "$workdir/"
else
  sed '/<context name="Client">/,/<\/context>/d' "$here/openbox-rc.xml" >"$workdir/openbox-rc.xml"
fi
cp "$here/openbox-menu.xml" "$workdir/openbox/"
display_server_begin "$workdir"

(cd "$workdir" && exec env HOME="$workdir" XDG_CONFIG_HOME="$workdir" XDG_CACHE_HOME="$workdir" \
  XDG_DATA_HOME="$workdir" openbox --sm-disable --config-file "$workdir/openbox-rc.xml") \
  >"$workdir/openbox.log" 2>&1 &
display_server_pid=$!
if ! name=$("$wm_tool" ready); then
  echo "openbox: the window manager did not come up:" >&2
  cat "$workdir/openbox.log" >&2
  exit 2
fi
display_ended "$display_server_pid" && { echo "openbox: ended at once" >&2; exit 2; }
echo "window manager: $name"

display_run env OPENBOX_PID="$display_server_pid" "$@"
