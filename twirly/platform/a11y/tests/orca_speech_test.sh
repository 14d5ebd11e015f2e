#!/usr/bin/env bash
# TWIRLY as Orca speaks it: Orca runs on a private session bus and accessibility bus with its
# speech turned off, so no speech server is started, and its debug log records each phrase it
# would have spoken ("SPEECH OUTPUT: '...'"). xdotool plays the user through the Background
# pull-down, the drawing-options dialog and the message box a wrong value brings up; every
# step waits for the phrase it expects. Orca hears TWIRLY's keys before TWIRLY acts on them:
# it echoes each key as it is pressed, and the keys its learn mode consumes never reach TWIRLY.
#   orca_speech_test.sh TWIRLY      (run by tests/xvfb/run.sh)
set -euo pipefail
twirly=$1
# shellcheck source=private_buses.sh
source "$(dirname "$0")/private_buses.sh"
command -v orca >/dev/null || { echo "Orca is not installed" >&2; exit 77; }
command -v dbus-daemon xdotool >/dev/null && [ -x $a11y_launcher ] || { echo "missing dbus-daemon, xdotool or the launcher" >&2; exit 77; }
# Orca declines to start while another Orca of the same user runs, on any display.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "another Orca of this user is running; Orca would not start beside it" >&2
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/orca-speech.XXXXXX")
chmod 0700 "$work"
log=$work/orca.log
pids=()
orca_pid=
finish() {
  local status=$? p
  # Orca's own shutdown on a signal talks to the buses going down beside it, and may hang.
  [ -z "$orca_pid" ] || kill -KILL "$orca_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ -f "$log" ]; then
    echo "--- what Orca said:" >&2
    grep -o "SPEECH OUTPUT: '[^']*'" "$log" >&2 || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# A home of its own, so that Orca finds no settings of the user's and asks nothing.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work GSETTINGS_BACKEND=memory
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
a11y_private_buses "$work"

# The phrases spoken so far, one a line.
spoken() { { grep -o "SPEECH OUTPUT: '[^']*'" "$log" 2>/dev/null || true; } | sed "s/^SPEECH OUTPUT: '//; s/'\$//"; }
heard=0 # how many phrases the steps before have accounted for
# said WHAT PHRASE...: waits until Orca, after the phrases accounted for, has said each PHRASE
# (a whole phrase, in this order, others between allowed), then accounts for them.
said() {
  local what=$1 deadline=$((SECONDS + 30)) n
  shift
  while :; do
    n=$(spoken | awk -v from="$heard" -v want="$(printf '%s\n' "$@")" '
      BEGIN { count = split(want, w, "\n"); k = 1 }
      NR > from && k <= count && $0 == w[k] { k++; if (k > count) { print NR; exit } }')
    if [ -n "$n" ]; then heard=$n; return 0; fi
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: $what: Orca did not say, within 30 s, in this order:" >&2
      printf "  '%s'\n" "$@" >&2
      echo "  it said after the steps before:" >&2
      spoken | tail -n +$((heard + 1)) | sed "s/^/  '/; s/\$/'/" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# logged WHAT TEXT: waits until Orca's debug log has a line holding TEXT.
logged() {
  local deadline=$((SECONDS + 30))
  until grep -qF -- "$2" "$log" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { echo "FAIL: $1: Orca's log has no '$2' within 30 s" >&2; exit 1; }
    sleep 0.1
  done
}

# Orca writes its debug log through a buffer; its user's customizations, run as it starts,
# make the log's every line reach the file as it is written.
mkdir -p "$work/prefs"
cat >"$work/prefs/orca-customizations.py" <<'EOF'
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
EOF
orca --disable speech,braille --user-prefs "$work/prefs" --debug-file "$log" >"$work/orca.out" 2>&1 &
orca_pid=$!
pids=($orca_pid "${pids[@]}")
# Orca listens for the programs' events before it starts its registry's loop.
for _ in $(seq 600); do grep -q "ORCA: Starting registry" "$log" 2>/dev/null && break; sleep 0.05; done
if ! grep -q "ORCA: Starting registry" "$log" 2>/dev/null; then
  # Another Orca of this user that started after the look above makes this one decline too.
  if grep -q "already running" "$work/orca.out"; then
    echo "another Orca of this user started meanwhile; Orca would not start beside it" >&2
    exit 77
  fi
  echo "FAIL: Orca did not start its registry within 30 s" >&2
  cat "$work/orca.out" >&2
  exit 1
fi

"$twirly" &
twirly_pid=$!
pids=($twirly_pid "${pids[@]}")
said "TWIRLY's window, once active" "Twirly frame."
window=$(timeout 30 xdotool search --sync --pid "$twirly_pid" --name Twirly | head -1)
[ -n "$window" ] || { echo "FAIL: no window of TWIRLY found within 30 s" >&2; exit 1; }
keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --delay 50 "$@"
}

keys alt+b
said "Alt+B, each key echoed, then the Background pull-down" \
  "left alt " "b " "Background menu" "Black not selected radio menu item."
keys Down Down Down Down Down Down Down
said "Down to the checked colour" "White selected radio menu item."
keys Escape Escape

keys alt+o
said "Alt+O, the Options pull-down" "Options menu" "Number and Increment..."
keys n
said "N, the drawing-options dialog with focus in its first field" \
  "TWIRLY Drawing Options dialog." "Number of Boxes: entry 50."
keys Tab
said "Tab, to the second field" "Increment Divisor: entry 20."
keys shift+Tab BackSpace BackSpace 0 Return
# Each key is echoed before TWIRLY acts on it: the Return before the message box it brings.
said "a zero for the number of boxes, each key echoed, then the message box" \
  "backspace " "backspace " "0 " "return " \
  "alert TWIRLY." "Values must be greater than zero." "OK push button."
# The keys as the registry passed them on: the zero typed, pressed and released.
for type in PRESSED RELEASED; do
  grep -A4 "KEYBOARD_EVENT:  type=ATSPI_KEY_${type}_EVENT" "$log" | grep -q "event_string=(0)" ||
    { echo "FAIL: Orca was not told of the zero's $type event" >&2; exit 1; }
done
# The edit as Orca heard it, before the message box: the whole "50" (selected as the field took
# the focus) deleted, then "0" inserted, each with its offset, length and text.
for edit in "delete for [entry | Number of Boxes:] in [application | Twirly] (0, 2, 50)" \
  "insert for [entry | Number of Boxes:] in [application | Twirly] (0, 1, 0)"; do
  grep -qF "EVENT MANAGER: object:text-changed:$edit" "$log" ||
    { echo "FAIL: Orca was not told of the edit: text-changed:$edit" >&2; exit 1; }
done
keys Return
said "the message box closed, back in the first field" "Number of Boxes: entry 0."
# Orca's own commands work while TWIRLY has the focus, and the keys they take never reach it:
# in learn mode Orca consumes every key, Escape too, which would otherwise cancel the dialog.
keys Insert+h
logged "Insert+H, Orca's learn mode" "Handler is Enter learn mode"
keys 7 Escape Tab
said "7 and Escape, which Orca consumed, then Tab in the dialog still open" \
  "Increment Divisor: entry 20."
grep -A6 "PROCESS ATSPI_KEY_PRESSED_EVENT: '7'" "$log" | grep -q "CONSUME:  True (In Learn Mode)" ||
  { echo "FAIL: Orca did not consume the 7 in learn mode" >&2; exit 1; }
if grep -q "object:text-changed:insert for \[entry | Number of Boxes:\].*, 7)" "$log"; then
  echo "FAIL: the 7 Orca consumed in learn mode reached the field" >&2
  exit 1
fi
keys Escape
said "the dialog cancelled" "Twirly frame."
echo "Orca spoke TWIRLY's menus, dialog and message box, and heard its keys, as expected"
