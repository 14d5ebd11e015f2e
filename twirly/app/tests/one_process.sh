#!/usr/bin/env bash
# From its start through its first frame to Exit, the program runs on one thread and starts no
# other program, with a D-Bus session bus or without one (where libdbus would launch a bus).
# strace -f sees every thread and process it creates, however briefly they live.
#
#   one_process.sh TWIRLY TWIRLY_SNAPSHOT with-session-bus|without-session-bus
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
twirly=$1
snapshot=$2
bus=$3
display_require strace xdotool /usr/bin/import /usr/bin/compare
case $bus in
  with-session-bus) display_require dbus-daemon ;;
  without-session-bus) ;;
  *) echo "usage: $0 TWIRLY TWIRLY_SNAPSHOT with-session-bus|without-session-bus" >&2; exit 2 ;;
esac
strace -f -o /dev/null true 2>/dev/null || { echo "strace cannot trace here; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-one-process.XXXXXX")
tracer=
bus_pid=
# Whatever the program started may outlive it (a bus daemon does): the trace names them all.
started_pids() {
  sed -nE -e 's/^[0-9]+ +(clone|clone3|fork|vfork)\(.*\) = ([0-9]+)$/\2/p' \
    -e 's/^[0-9]+ +<\.\.\. (clone|clone3|fork|vfork) resumed>.* = ([0-9]+)$/\2/p' "$work/trace" 2>/dev/null
}
finish() {
  [ -z "$tracer" ] || kill "$tracer" 2>/dev/null || true
  local started
  for started in $(started_pids); do kill -KILL "$started" 2>/dev/null || true; done
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A runtime folder of its own, so that no user bus in the caller's is found either.
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
if [ "$bus" = with-session-bus ]; then
  dbus-daemon --session --fork --address="unix:path=$work/runtime/bus" --print-pid=3 \
    3>"$work/bus.pid"
  read -r bus_pid <"$work/bus.pid"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
else
  unset DBUS_SESSION_BUS_ADDRESS
fi

# LeakSanitizer cannot work under a tracer; the sanitizer build's leak check is the other
# window tests' business.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  strace -f -q -e trace=clone,clone3,fork,vfork,execve -o "$work/trace" \
  "$twirly" 2>"$work/stderr" &
tracer=$!
window=$(xvfb_find_window '^Twirly$')

# The first frame: the window shows the headless driver's picture of the program at rest.
"$snapshot" "$work/expected.png"
xvfb_expect_picture "$work/expected.png" "$window" one-process "the first frame"

xvfb_focus "$window"
xdotool key alt+o x
# The tracer waits for every process it follows; the program's own end is the line that counts.
program=$(awk 'NR == 1 { print $1 }' "$work/trace")
display_wait_for_line "$work/trace" "^$program +\\+\\+\\+ exited with [0-9]+ \\+\\+\\+$"
status=$(sed -nE "s/^$program +\\+\\+\\+ exited with ([0-9]+) \\+\\+\\+$/\\1/p" "$work/trace")
[ "$status" -eq 0 ] || display_fail "exit status $status"
[ ! -s "$work/stderr" ] || display_fail "standard error: $(cat "$work/stderr")"

# The one execve is the program's own start.
started=$(grep -cE '^[0-9]+ +(clone|clone3|fork|vfork)\(' "$work/trace" || true)
executed=$(grep -cE '^[0-9]+ +execve\(' "$work/trace" || true)
if [ "$started" -ne 0 ] || [ "$executed" -ne 1 ]; then
  echo "threads or processes started ($bus):" >&2
  grep -E '^[0-9]+ +(clone|clone3|fork|vfork|execve)\(' "$work/trace" >&2
  exit 1
fi
echo "one thread, no other program ($bus)"
