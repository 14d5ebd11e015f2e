# Sourced by the screen-reader tests on Xvfb: a private session bus and, on it, the
# accessibility bus, as a desktop session starts them.
#   a11y_private_buses DIR   the session bus at DIR/bus (DBUS_SESSION_BUS_ADDRESS exported) and
#                            at-spi-bus-launcher, which announces the accessibility bus on the X
#                            root window (AT_SPI_BUS); both are added to the array `pids`. The
#                            script fails when either does not come up within 5 s.
a11y_launcher=/usr/libexec/at-spi-bus-launcher

a11y_private_buses() {
  local dir=$1
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$dir/bus" ] && break; sleep 0.05; done
  [ -S "$dir/bus" ] || { echo "FAIL: the session bus did not come up" >&2; exit 1; }
  GSETTINGS_BACKEND=memory $a11y_launcher --launch-immediately --a11y=1 2>/dev/null &
  pids=($! "${pids[@]}")
  for _ in $(seq 100); do
    xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix: && break
    sleep 0.05
  done
  xprop -root AT_SPI_BUS | grep -q unix: ||
    { echo "FAIL: no AT_SPI_BUS on the root window" >&2; exit 1; }
}
