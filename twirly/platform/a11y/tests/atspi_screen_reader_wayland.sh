#!/usr/bin/env bash
# TWIRLY read with pyatspi as a screen reader reads it on the compositor tests/wayland/run.sh
# provides: with no X root to announce it, the program and the reader find the accessibility
# bus through the session bus (org.a11y.Bus). The walk is atspi_walk.py's; its keys go through
# the virtual keyboard.
#   atspi_screen_reader_wayland.sh TWIRLY ATSPI_MODULE VIRTUAL_INPUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../../tests/wayland/lib.sh
source "$here/../../../../tests/wayland/lib.sh"
launcher=/usr/libexec/at-spi-bus-launcher
display_require dbus-daemon dbus-send jq
[ -x $launcher ] || { echo "no $launcher" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "no pyatspi for /usr/bin/python3" >&2; exit 77; }
twirly=$(wl_private_copy "$1")
# The program loads its module from beside itself.
cp "$2" "$(dirname "$twirly")/" && chmod 0755 "$(dirname "$twirly")/$(basename "$2")"
input=$(wl_private_copy "$3")
walk=$(wl_private_copy "$here/atspi_walk.py")
wl_work_dir atspi-wayland
bus_dir=$(mktemp -d "$WAYLAND_TEST_DIR/bus.XXXXXX")
chmod 0755 "$bus_dir"
[ -z "${WAYLAND_TEST_USER:-}" ] || chown "$WAYLAND_TEST_USER:" "$bus_dir"
daemons=()
finish() {
  local p
  [ -z "${walk_pid:-}" ] || kill "$walk_pid" 2>/dev/null || true
  [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
  for p in "${daemons[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work" "$bus_dir"
}
trap finish EXIT

# The session bus and the launcher run as the compositor's user, as the program and the
# reader do: a session bus takes only its own user's connections.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_dir/bus"
wl_start dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile
daemons+=("$wl_started")
display_wait_until "the session bus to come up at $bus_dir/bus" test -S "$bus_dir/bus"
wl_start env GSETTINGS_BACKEND=memory $launcher --launch-immediately --a11y=1
daemons=("$wl_started" "${daemons[@]}")
# Asked without starting the bus's service, which would be a second launcher.
a11y_bus_up() {
  wl_as_user dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
    grep -q true
}
display_wait_until "the launcher to own org.a11y.Bus on the session bus" a11y_bus_up

wl_input_start "$input" --no-pointer
wl_start "$twirly"
pid=$wl_started
display_wait_until "the program's window" \
  eval '[ -n "$(wl_windows | jq -r "select(.pid == $pid) | .id" | head -n 1)" ]'

# The walk asks for its keys on its standard output; what else it says is its report. Both
# pipes are held open here for reading and writing, so that no opening waits for the other end.
mkfifo "$work/keys" "$work/said"
exec {keys}<>"$work/keys" {said}<>"$work/said"
# (Not wl_start: a command put in the background reads nothing unless told where from.)
wl_as_user env ATSPI_WALK_KEYS=pipe timeout 120 /usr/bin/python3 -W ignore::DeprecationWarning \
  "$walk" "$pid" <"$work/keys" >"$work/said" &
walk_pid=$!
# Until it has ended and said all it had to say.
while :; do
  if IFS= read -r -t 1 line <&"$said"; then
    case $line in
      "keys "*)
        # shellcheck disable=SC2086
        wl_key ${line#keys }
        echo ok >&"$keys"
        ;;
      *) echo "$line" ;;
    esac
  elif display_ended "$walk_pid"; then
    break
  fi
done
set +e
wait "$walk_pid"
status=$?
set -e
walk_pid=
wl_input_end
[ "$status" -eq 0 ] || display_fail "the walk ended with status $status"
echo "the screen reader heard TWIRLY on Wayland as expected"
