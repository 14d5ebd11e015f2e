#!/usr/bin/env bash
# The storms fail on the faults they are there to find: the program stopped (it answers
# nothing), killed by SIGSEGV, or writing to standard error while it runs. Each fault is
# injected into the real program a few seconds after it starts, by a wrapper that becomes it.
#
#   storm_faults.sh TWIRLY STORM-SCRIPT STORM-ARGS...
#
# STORM-ARGS are the storm's own arguments after TWIRLY, its count of events included.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 TWIRLY STORM-SCRIPT STORM-ARGS..." >&2; exit 2; }
twirly=$1
storm=$2
shift 2
storm_args=("$@")

# Readable by the compositor's user, which runs the program on Wayland as root.
work=$(mktemp -d "${TMPDIR:-/tmp}/storm-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$twirly" "$work/twirly"

# The program's process becomes the wrapper's; the fault comes once its frame has long shown.
# A program the storm ended by its Exit before then is gone, and the fault goes to the next
# one the storm starts: the shell's complaint about a process that is no more would reach the
# standard error the storm watches. The talker shares the program's standard error.
wrapper() { # NAME FAULT-COMMAND
  printf '#!/bin/sh\n( sleep 3; kill -0 $$ 2>/dev/null && %s ) &\nexec %s\n' "$2" "$work/twirly" \
    >"$work/$1"
  chmod 0755 "$work/$1"
}
wrapper stopped 'kill -STOP $$'
wrapper crashed 'kill -SEGV $$'
wrapper talking 'echo "runtime error: injected" >&2'

failures=0
expect() { # WRAPPER REGEX
  local status=0
  "$storm" "$work/$1" "${storm_args[@]}" >"$work/$1.out" 2>&1 || status=$?
  if [ "$status" -eq 1 ] && grep -Eq -- "$2" "$work/$1.out"; then
    # The storm's verdict, not the injected fault's words: a run's output is searched for
    # sanitizer reports, and these are meant.
    echo "storm_faults: $1: failed the storm as it should:" \
      "$(grep -E -m 1 -- '^storm: seed [0-9]+, event' "$work/$1.out" || echo "its report")"
  else
    echo "storm_faults: $1: status $status, no line /$2/; the storm said:" >&2
    cat "$work/$1.out" >&2
    failures=$((failures + 1))
  fi
}

expect stopped 'did not answer _NET_WM_PING|unread for 10 s'
# Under the sanitizers the crash is its report on standard error.
expect crashed 'the program ended with status 139|ERROR: AddressSanitizer: SEGV'
expect talking 'the running program wrote to standard error'
[ "$failures" -eq 0 ]
