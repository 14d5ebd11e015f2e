#!/usr/bin/env bash
# The X11 driver's selections against xclip, another program on the same display: what the
# probe offers, xclip reads (as UTF8_STRING, as Latin-1 STRING where the text fits it, the
# TARGETS list), also after the windows that offered it have gone; what xclip offers, the
# probe reads; a text taken over by xclip is no longer the probe's to serve; an owner that
# never answers holds up no request for long.
#
#   selection_test.sh X11_PROBE      (run under tests/xvfb/run.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../../../tests/xvfb/lib.sh"
display_require xdotool xclip
probe=$1

work=$(mktemp -d)
probe_pid=
cleanup() {
  [ -z "$probe_pid" ] || kill "$probe_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # what expected actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected $2, got $3" >&2
    failures=$((failures + 1))
  fi
}
read_selection() { # selection target
  timeout "$display_timeout" xclip -o -selection "$1" -t "$2" 2>/dev/null | od -An -tx1 | tr -d ' \n'
}

# Waits for the n-th selection_text line of the probe and gives its text.
answer() { # n
  display_wait_for_line "$work/events" "selection_text" >/dev/null
  local i
  for ((i = 0; i < display_timeout * 100; i++)); do
    [ "$(grep -c '^selection_text' "$work/events")" -ge "$1" ] && break
    sleep 0.01
  done
  grep '^selection_text' "$work/events" | sed -n "$1p"
}

"$probe" >"$work/events" 2>"$work/errors" &
probe_pid=$!
frame=$(xvfb_find_window '^x11-probe$')
display_wait_for_line "$work/events" '^ready'
xvfb_focus "$frame"

xdotool key F6
display_wait_for_line "$work/events" '^key_up s1 f6'
clipboard='probe clipboard é'
primary='probe primary ─'
check "clipboard as UTF8_STRING" "$(xvfb_hex "$clipboard")" "$(read_selection clipboard UTF8_STRING)"
check "clipboard as STRING (Latin-1)" "$(xvfb_hex "probe clipboard ")e9" \
  "$(read_selection clipboard STRING)"
check "primary as UTF8_STRING" "$(xvfb_hex "$primary")" "$(read_selection primary UTF8_STRING)"
check "primary refused as STRING (no Latin-1 for it)" "" "$(read_selection primary STRING)"
check "clipboard's targets" "TARGETS UTF8_STRING STRING" \
  "$(timeout "$display_timeout" xclip -o -selection clipboard -t TARGETS | tr '\n' ' ' | sed 's/ $//')"
check "an unknown target refused" "" "$(read_selection clipboard image/png)"

# The program's own text comes back to it without a round trip through the server.
xdotool key F7
check "the probe's own clipboard" 'selection_text clipboard "probe clipboard é"' "$(answer 1)"

# The dialog and the pull-down go; the selections stay with the program.
xdotool key F9
display_wait_for_line "$work/events" '^key_up s1 f9'
check "clipboard after its windows went" "$(xvfb_hex "$clipboard")" \
  "$(read_selection clipboard UTF8_STRING)"

# xclip takes both selections; the probe reads them from it, in UTF-8 and in Latin-1.
xvfb_offer clipboard UTF8_STRING 'from xclip ü' -loops 2
xvfb_offer primary STRING $'latin \xfc' -loops 2
xdotool key F7
check "clipboard from xclip" 'selection_text clipboard "from xclip ü"' "$(answer 2)"
xdotool key F8
check "primary from xclip as STRING" 'selection_text primary "latin ü"' "$(answer 3)"

# Nobody owns the clipboard now (xclip served its one request and went): an empty answer.
xdotool key F7
check "clipboard with no owner" 'selection_text clipboard ""' "$(answer 4)"

# An owner that never answers (a stopped xclip) is taken to have no text, after a while.
printf 'never sent' | xclip -i -selection clipboard -quiet &
silent_pid=$!
for _ in $(seq $((display_timeout * 20))); do
  [ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" = 'never sent' ] && break
  sleep 0.05
done
kill -STOP "$silent_pid"
xdotool key F7
check "clipboard of an owner that never answers" 'selection_text clipboard ""' "$(answer 5)"
xdotool key F8
check "the next request after it" 'selection_text primary ""' "$(answer 6)"
kill -KILL "$silent_pid"

kill "$probe_pid"
wait "$probe_pid" 2>/dev/null || true
probe_pid=
[ ! -s "$work/errors" ] || { echo "probe wrote to stderr:" >&2; cat "$work/errors" >&2; failures=$((failures+1)); }
[ "$failures" -eq 0 ] || exit 1
echo "selections: all checks passed"
