#!/usr/bin/env bash
# The program as a citizen of a real window manager (openbox, through tests/x11/openbox.sh on
# the display tests/xvfb/run.sh provides): what its windows tell the window manager, and what
# the window manager's requests and the user's clicks on its windows do.
#
#   window_manager.sh TWIRLY TWIRLY_SNAPSHOT X11_WM_TOOL WHAT
#     properties   the frame's properties (class, names, process, machine, icon, protocols,
#                  hints) and none of what it must not have
#     placement    two frames, placed by the window manager, stand clear of each other
#     ping         the window manager's _NET_WM_PING answered, idle and with a dialog open
#     dialogs      the options dialog and the about box: transient for the frame, dialog
#                  type, modal, titled; a click on the frame while one is open activates it
#     message-box  the message box, transient and modal for the dialog, dragged by its own
#                  title bar, moves
#     pull-down    a pull-down, an override-redirect drop-down menu, closed by a click on the
#                  root window; the keyboard then works the frame as before
#     close        the window manager's close request (wmctrl) ends the program with status 0
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/xvfb/lib.sh
source "$here/../../../tests/xvfb/lib.sh"
display_require xdotool xprop xwininfo wmctrl /usr/bin/import /usr/bin/compare
twirly=$1
snapshot=$2
wm_tool=$3
what=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-wm.XXXXXX")
pid=
other_pid=
second_pid=
finish() {
  local p
  for p in "$other_pid" "$second_pid" "$pid"; do
    [ -z "$p" ] || kill "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

"$twirly" 2>"$work/stderr" &
pid=$!
window=$(xvfb_find_window_of_pid "$pid")

# prop WINDOW NAME: xprop's line for the property, its type included ("NAME:  not found."
# when it is not set).
prop() {
  xprop -id "$1" "$2" 2>/dev/null | head -n 1
}

expect_prop() { # WINDOW NAME EXTENDED-REGEX WHAT
  local line
  line=$(xprop -id "$1" "$2" 2>/dev/null) || display_fail "$4: cannot read $2 of window $1"
  grep -Eq -- "$3" <<<"$line" || display_fail "$4: $2 is \"$(head -n 3 <<<"$line" | tr '\n' ' ')\", wanted /$3/"
}

# Not set: xprop says "not found", or "no such atom" when no client has named it.
expect_no_prop() { # WINDOW NAME WHAT
  case $(prop "$1" "$2") in
    "$2:  not found." | "$2:  no such atom on any window.") ;;
    *) display_fail "$3: has $(prop "$1" "$2")" ;;
  esac
}

# The window's id in xprop's spelling (0x...), to compare with WINDOW-typed properties.
hex() {
  printf '0x%x' "$1"
}

# The window that the window manager says is active, as a number.
active_window() {
  local line
  line=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null) || true
  [[ $line =~ (0x[0-9a-fA-F]+) ]] && echo $((BASH_REMATCH[1])) || echo 0
}

is_active() { # WINDOW
  [ "$(active_window)" -eq "$1" ]
}

wait_until_active() { # WINDOW WHAT
  display_poll is_active "$1" ||
    display_fail "$2: timed out after $display_timeout s waiting for $(hex "$1") to be the active" \
      "window; it is $(hex "$(active_window)")"
}

# "X Y WIDTH HEIGHT" of the window's inside on the screen (xdotool's position counts the
# window manager's frame in twice).
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

visible_windows() {
  xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | wc -l
}

shows_windows() { # COUNT
  [ "$(visible_windows)" -eq "$1" ]
}

wait_for_visible_windows() { # COUNT WHAT
  display_poll shows_windows "$1" ||
    display_fail "$2: timed out after $display_timeout s waiting for $1 windows shown; $(visible_windows) are"
}

keys() {
  local key
  for key in "$@"; do
    xdotool key --delay 20 "$key"
    # Each key's work (a pull-down or a dialog opening, the window manager moving the
    # keyboard) lands before the next.
    xvfb_wait_idle "$pid" "$key"
  done
}

# The frame's pixels equal the headless picture after the same input.
expect_picture() { # WHAT INPUT...
  local what=$1
  shift
  "$snapshot" "$work/expected.png" "$@"
  xvfb_expect_picture "$work/expected.png" "$window" window-manager "$what (the frame)"
  echo "$what: the frame equals the headless picture"
}

# The program ends at Exit with status 0 and nothing on standard error.
expect_clean_exit() { # WHAT
  display_poll display_ended "$pid" ||
    display_fail "$1: timed out after $display_timeout s waiting for the program to end"
  display_wait_exit "$pid"
  pid=
  [ "$display_status" -eq 0 ] || display_fail "$1: exit status $display_status"
  [ ! -s "$work/stderr" ] || display_fail "$1: standard error: $(cat "$work/stderr")"
  echo "$1: status 0, nothing on standard error"
}

# The checks every dialog and message box passes: transient for its owner, of the dialog
# type, modal, titled.
expect_dialog() { # WINDOW OWNER TITLE WHAT
  expect_prop "$1" WM_TRANSIENT_FOR "^WM_TRANSIENT_FOR\(WINDOW\): window id # $(hex "$2")\$" "$4"
  expect_prop "$1" _NET_WM_WINDOW_TYPE '_NET_WM_WINDOW_TYPE_DIALOG' "$4"
  expect_prop "$1" _NET_WM_STATE '_NET_WM_STATE_MODAL' "$4"
  expect_prop "$1" WM_NAME "^WM_NAME\((STRING|UTF8_STRING|COMPOUND_TEXT)\) = \"$3\"\$" "$4"
  expect_prop "$1" _NET_WM_NAME "^_NET_WM_NAME\(UTF8_STRING\) = \"$3\"\$" "$4"
  echo "$4: transient for $(hex "$2"), a modal dialog titled \"$3\""
}

case $what in
  properties)
    expect_prop "$window" WM_CLASS '^WM_CLASS\(STRING\) = "twirly", "[^"]+"$' "frame"
    expect_prop "$window" WM_NAME '^WM_NAME\((STRING|UTF8_STRING)\) = "Twirly"$' "frame"
    expect_prop "$window" _NET_WM_NAME '^_NET_WM_NAME\(UTF8_STRING\) = "Twirly"$' "frame"
    expect_prop "$window" _NET_WM_PID "^_NET_WM_PID\(CARDINAL\) = $pid\$" "frame"
    expect_prop "$window" WM_CLIENT_MACHINE "^WM_CLIENT_MACHINE\(STRING\) = \"$(uname -n)\"\$" "frame"
    expect_prop "$window" _NET_WM_ICON '^_NET_WM_ICON\(CARDINAL\) = .*Icon \([0-9]+ x [0-9]+\)' "frame"
    expect_prop "$window" WM_PROTOCOLS 'protocols .*WM_DELETE_WINDOW' "frame"
    expect_prop "$window" WM_PROTOCOLS 'protocols .*_NET_WM_PING' "frame"
    expect_prop "$window" WM_HINTS 'Client accepts input or input focus: True' "frame"
    expect_prop "$window" WM_HINTS 'Initial state is Normal State' "frame"
    expect_prop "$window" WM_NORMAL_HINTS '^WM_NORMAL_HINTS\(WM_SIZE_HINTS\):' "frame"
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    ! grep -Eq 'user specified location|program specified location' <<<"$hints" ||
      display_fail "frame: WM_NORMAL_HINTS give a position: $(tr '\n' ' ' <<<"$hints")"
    expect_no_prop "$window" WM_TRANSIENT_FOR "frame"
    expect_no_prop "$window" _NET_WM_BYPASS_COMPOSITOR "frame"
    echo "frame: every property as a window manager expects"
    keys alt+o
    xdotool key x
    expect_clean_exit "Exit"
    ;;

  placement)
    "$twirly" 2>"$work/second-stderr" &
    second_pid=$!
    # xdotool may answer the second process's search with the first's window too.
    second=
    second_shown() {
      second=$(xdotool search --onlyvisible --pid "$second_pid" --name . 2>/dev/null |
        grep -vx "$window" | head -n 1) || true
      [ -n "$second" ]
    }
    display_wait_until "the second program's window to be shown" second_shown
    read -r ax ay aw ah <<<"$(geometry "$window")"
    read -r bx by bw bh <<<"$(geometry "$second")"
    if [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] &&
      [ "$ay" -lt $((by + bh)) ] && [ "$by" -lt $((ay + ah)) ]; then
      display_fail "the frames overlap: $ax,$ay ${aw}x$ah and $bx,$by ${bw}x$bh"
    fi
    echo "placement: the frames at $ax,$ay and $bx,$by, clear of each other"
    kill "$second_pid"
    display_wait_exit "$second_pid"
    second_pid=
    [ "$display_status" -eq 143 ] || [ "$display_status" -eq 0 ] ||
      display_fail "the second program ended on SIGTERM with status $display_status"
    ;;

  ping)
    "$wm_tool" ping "$window" || display_fail "the idle frame did not answer the ping"
    xvfb_focus "$window"
    keys alt+o n
    options=$(xvfb_focused_window_besides "$window")
    "$wm_tool" ping "$window" || display_fail "the frame did not answer the ping with the dialog open"
    keys Escape alt+o
    xdotool key x
    expect_clean_exit "Exit"
    ;;

  dialogs)
    xvfb_focus "$window"
    for item in n b; do
      name=options
      [ "$item" = n ] || name="about box"
      keys alt+o "$item"
      dialog=$(xvfb_focused_window_besides "$window")
      expect_dialog "$dialog" "$window" Twirly "$name"
      # Another program takes the keyboard; then a click on the frame, which the dialog
      # disables, brings back the dialog, not the frame.
      # Emptied here, not by the redirection below, which the background job may make only
      # after the wait has read the previous round's window from the file.
      : >"$work/other"
      "$wm_tool" window >"$work/other" &
      other_pid=$!
      display_wait_for_line "$work/other" '^0x'
      wait_until_active $(($(head -n 1 "$work/other"))) "$name: the other program mapped"
      read -r _ _ _ height <<<"$(geometry "$window")"
      xvfb_click "$window" 40 $((height - 30))
      wait_until_active "$dialog" "$name: a click on the frame"
      echo "$name: a click on the frame activates it"
      kill "$other_pid"
      wait "$other_pid" 2>/dev/null || true
      other_pid=
      keys Escape
      wait_for_visible_windows 1 "$name closed"
    done
    keys alt+o
    xdotool key x
    expect_clean_exit "Exit"
    ;;

  message-box)
    xvfb_focus "$window"
    keys alt+o n
    options=$(xvfb_focused_window_besides "$window")
    keys 0 Return
    box=$(xvfb_focused_window_besides "$window" "$options")
    expect_dialog "$box" "$options" TWIRLY "message box"
    read -r x y width _ <<<"$(geometry "$box")"
    # Its own title bar, under the border: pressed in the middle and dragged.
    xdotool mousemove --window "$box" $((width / 2)) 12 mousedown 1
    for _ in $(seq 8); do
      xdotool mousemove_relative -- 10 6
      sleep 0.03
    done
    xdotool mouseup 1
    box_moved() {
      read -r nx ny _ _ <<<"$(geometry "$box")"
      [ "$nx $ny" = "$((x + 80)) $((y + 48))" ]
    }
    display_poll box_moved ||
      display_fail "message box: dragged by 80,48 from $x,$y by its title bar, timed out after" \
        "$display_timeout s waiting for it to stand at $((x + 80)),$((y + 48)); it stands at $nx,$ny"
    echo "message box: dragged by its title bar from $x,$y to $nx,$ny"
    xvfb_focus "$box"
    keys Return
    wait_for_visible_windows 2 "message box answered"
    keys Escape
    wait_for_visible_windows 1 "dialog cancelled"
    keys alt+o
    xdotool key x
    expect_clean_exit "Exit"
    ;;

  pull-down)
    xvfb_focus "$window"
    keys alt+b
    wait_for_visible_windows 2 "Background opened"
    pulldown=$(xdotool search --onlyvisible --pid "$pid" --name . | grep -vx "$window" | head -n 1)
    expect_prop "$pulldown" _NET_WM_WINDOW_TYPE '_NET_WM_WINDOW_TYPE_DROPDOWN_MENU' "pull-down"
    xwininfo -id "$pulldown" | grep -q 'Override Redirect State: yes' ||
      display_fail "pull-down: the window manager may manage it (not override-redirect)"
    read -r fx fy fw fh <<<"$(geometry "$window")"
    # The screen's far corner (run.sh's screen is 1280x1024), clear of the frame.
    [ $((fx + fw)) -lt 1270 ] || [ $((fy + fh)) -lt 1014 ] ||
      display_fail "the frame at $fx,$fy ${fw}x$fh covers the screen's corner"
    xdotool mousemove 1270 1014 click 1
    wait_for_visible_windows 1 "a click on the root window"
    echo "pull-down: closed by a click on the root window"
    keys alt+f r
    expect_picture "a colour picked by keyboard after it" alt+b outside alt+f r
    keys alt+o
    xdotool key x
    expect_clean_exit "Exit"
    ;;

  close)
    wmctrl -i -c "$window"
    expect_clean_exit "the window manager's close request"
    ;;

  *) display_fail "unknown check: $what" ;;
esac
