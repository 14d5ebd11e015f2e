#!/usr/bin/env bash
# The accessibility bus found on an X display, with private session buses: from the root
# window's AT_SPI_BUS, from the session bus when the launcher runs without the display, and
# none (with nothing started) without a launcher, with accessibility disabled, or with no bus.
#   atspi_bus_test.sh ATSPI_BUS_PROBE      (run by tests/xvfb/run.sh)
set -euo pipefail
probe=$1
launcher=/usr/libexec/at-spi-bus-launcher
command -v dbus-daemon >/dev/null && [ -x $launcher ] || { echo "no dbus-daemon or launcher" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/atspi-bus.XXXXXX")
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A session bus of its own in a runtime folder of its own; prints nothing.
start_session_bus() {
  local dir=$1
  mkdir -m 0700 -p "$dir"
  dbus-daemon --session --address="unix:path=$dir/bus" --nofork --print-pid 3 3>"$dir/pid" &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$dir/bus" ] && return 0; sleep 0.05; done
  fail "the session bus in $dir did not come up"
}
# Whether a launcher owns org.a11y.Bus on the session bus (one the bus activated runs apart
# from it, so it is known by its name).
launcher_running() {
  dbus-send --bus="unix:path=$1/bus" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
wait_for_launcher() {
  for _ in $(seq 100); do launcher_running "$1" && return 0; sleep 0.05; done
  fail "the launcher did not take its name"
}
# Ends a launcher the bus activated, had the probe made it start one.
end_activated_launcher() {
  local pid
  pid=$(dbus-send --bus="unix:path=$1/bus" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus 2>/dev/null |
    sed -n 's/^ *uint32 //p')
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
}

# 1. No session bus at all.
mkdir -m 0700 "$work/none"
out=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/none" "$probe")
[ "$out" = none ] || fail "no bus: $out"

# 2. A session bus without a launcher: none, and nothing activated by the question.
start_session_bus "$work/bare"
out=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/bare" "$probe")
[ "$out" = none ] || fail "bus without launcher: $out"
if launcher_running "$work/bare"; then
  end_activated_launcher "$work/bare"
  fail "the question started the launcher"
fi

# 3. The launcher without the display, accessibility on: the session bus tells the address.
start_session_bus "$work/session"
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session/bus" GSETTINGS_BACKEND=memory \
  env -u DISPLAY $launcher --launch-immediately --a11y=1 &
pids+=($!)
wait_for_launcher "$work/session"
out=$(DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session/bus" "$probe")
case $out in unix:*) ;; *) fail "launcher on the session bus: $out" ;; esac

# 4. The same with accessibility off: none.
start_session_bus "$work/off"
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/off/bus" GSETTINGS_BACKEND=memory \
  env -u DISPLAY $launcher --launch-immediately --a11y=0 &
pids+=($!)
wait_for_launcher "$work/off"
out=$(DBUS_SESSION_BUS_ADDRESS="unix:path=$work/off/bus" "$probe")
[ "$out" = none ] || fail "accessibility disabled: $out"

# 5. The root window's property, with no session bus to ask.
xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "unix:path=$work/from-root" 2>/dev/null ||
  { echo "no xprop" >&2; exit 77; }
out=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/none" "$probe")
[ "$out" = "unix:path=$work/from-root" ] || fail "root property: $out"
echo "accessibility bus found as expected in every case"
