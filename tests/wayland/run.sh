#!/usr/bin/env bash
# Runs a command beside a private headless Wayland compositor (sway) and always takes the
# compositor down afterwards.
#
#   tests/wayland/run.sh [--sway CONFIG-LINE]... [--] command [args...]
#
# sway refuses to run as root: as root, the compositor runs as the unprivileged user
# twirly-test (created when missing), with an XDG_RUNTIME_DIR of its own (mode 0700). The
# command itself runs as the caller and sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK set
# and DISPLAY unset, WAYLAND_TEST_DIR (a folder that user may write) and, as root,
# WAYLAND_TEST_USER; tests/wayland/lib.sh runs programs as that user. The output is
# 1920x1080; windows have no borders, and each --sway line is added to the configuration.
# Exits 77 (the skip status the tests register with ctest) when sway is not installed, and 2
# when the compositor does not come up.
set -euo pipefail

extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --sway) extra+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--sway CONFIG-LINE]... [--] command [args...]" >&2; exit 2; }

display_name=wayland
display_timeout=${WAYLAND_TIMEOUT:-30}
source "$(dirname "$0")/../display/lib.sh"
display_require sway swaymsg

user=
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=twirly-test
  if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$user" 2>/dev/null || id -u "$user" >/dev/null
  fi
  as_user=(setpriv "--reuid=$(id -u "$user")" "--regid=$(id -g "$user")" --clear-groups --)
fi

# Readable by the user wherever the caller's own temporary folder is.
workdir=$(mktemp -d /tmp/wayland-run.XXXXXX)
chmod 0755 "$workdir"
runtime=$workdir/runtime
mkdir -m 0700 "$runtime" "$workdir/home"
mkdir -m 0777 "$workdir/tmp"
[ -z "$user" ] || chown "$user:" "$runtime" "$workdir/home"

config=$workdir/sway.conf
{
  echo "xwayland disable"
  echo "output HEADLESS-1 resolution 1920x1080 position 0 0"
  echo "default_border none"
  echo "default_floating_border none"
  echo "focus_follows_mouse no"
  for line in "${extra[@]}"; do echo "$line"; done
} >"$config"
chmod 0644 "$config"

display_server_begin "$workdir"

"${as_user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$workdir/home" \
  XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman sway -c "$config" >"$workdir/sway.log" 2>&1 &
display_server_pid=$!

# Until its socket and its IPC answer, for as long as a loaded machine may take.
display=
socket=
answers() {
  display=$(cd "$runtime" && ls -1 wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -n 1) ||
    true
  socket=$(ls -1 "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1) || true
  [ -n "$display" ] && [ -n "$socket" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1
}
display_server_up "the compositor" "$workdir/sway.log" answers

# In the background, so that a signal to this script (a test's timeout) is handled at once.
display_run env -u DISPLAY WAYLAND_DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" \
  SWAYSOCK="$socket" WAYLAND_TEST_DIR="$workdir/tmp" WAYLAND_TEST_USER="$user" \
  WAYLAND_SWAY_PID="$display_server_pid" "$@"
