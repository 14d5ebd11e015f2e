# Helpers for tests that drive real windows on the display tests/xvfb/run.sh provides, beside
# the harness's own (tests/display/lib.sh: display_fail, display_require, display_poll,
# display_wait_until, display_wait_for_line, display_wait_exit, display_differing_pixels,
# display_expect_picture). Source it from a bash test script; every helper fails the script
# (exit 1) with a message instead of hanging.
#
#   xvfb_find_window NAME-REGEX      id of the first window so named (waits up to 30 s)
#   xvfb_find_window_of_pid PID      id of a named window of that process once it is shown
#                                    (waits up to 30 s)
#   xvfb_focus ID                    give ID the keyboard; then send keys with plain `xdotool key`
#   xvfb_focused_window_besides ID...  the window with the keyboard once it is none of the IDs
#                                    (a dialog the window opened; waits up to 30 s)
#   xvfb_click ID X Y [BUTTON]       click at window-relative X,Y (default button 1)
#   xvfb_geometry ID                 "X Y WIDTH HEIGHT" of the window on the screen
#   xvfb_screenshot ID FILE.png      pixel-exact picture of the window
#   xvfb_pixel FILE.png X Y          the pixel as RRGGBB (upper-case hex)
#   xvfb_crop FILE.png X Y W H OUT.png   the part of a picture at X,Y of W by H pixels
#   xvfb_expect_picture EXPECTED.png ID NAME WHAT   display_expect_picture of the window
#   xvfb_idle                        whether every client has taken all the server sent it,
#                                    the server all they sent, and all sit in their wait
#   xvfb_wait_idle PID WHAT          until the program PID runs and the display is idle (after
#                                    input, before the next)

display_name=xvfb
# A deadline, not a pause: generous, so that a loaded machine is not taken for a fault.
display_timeout=${XVFB_TIMEOUT:-30}
source "$(dirname "${BASH_SOURCE[0]}")/../display/lib.sh"
xvfb_import=/usr/bin/import

xvfb_find_window() {
  local id
  id=$(timeout "$display_timeout" xdotool search --sync --name "$1" 2>/dev/null | head -n 1) ||
    true
  [ -n "$id" ] || display_fail "no window named /$1/ appeared"
  echo "$id"
}

xvfb_find_window_of_pid() {
  local id
  # Shown, not only made: a program may make its window hidden and show it once painted, and
  # a window not yet shown cannot take the keyboard.
  id=$(timeout "$display_timeout" xdotool search --sync --onlyvisible --pid "$1" --name . 2>/dev/null |
    head -n 1) || true
  if [ -z "$id" ]; then
    kill -0 "$1" 2>/dev/null || display_fail "process $1 ended before it showed a window"
    display_fail "process $1 runs but showed no window within $display_timeout s"
  fi
  echo "$id"
}

# `key --window` and `click --window` send synthetic events (XSendEvent), which leave the
# server's keyboard state, focus and pointer grabs behind; real input to the focused window
# arrives as a user's would.
xvfb_focus() {
  timeout "$display_timeout" xdotool windowfocus --sync "$1" || display_fail "cannot focus window $1"
}

xvfb_focus_besides() {
  xvfb_focused=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ -n "$xvfb_focused" ] && ! printf '%s\n' "$@" | grep -qx -- "$xvfb_focused"
}

xvfb_focused_window_besides() {
  xvfb_focused=
  display_wait_until "a window but $* to take the keyboard" xvfb_focus_besides "$@"
  echo "$xvfb_focused"
}

xvfb_click() {
  xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}" || display_fail "cannot click $1"
}

xvfb_geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")" || display_fail "no geometry for window $1"
  echo "$X $Y $WIDTH $HEIGHT"
}

xvfb_screenshot() {
  "$xvfb_import" -window "$1" "$2" || display_fail "cannot take a picture of window $1"
}

xvfb_pixel() {
  local line
  line=$("$display_convert" "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1) ||
    display_fail "cannot read $1"
  [[ $line =~ \#([0-9A-Fa-f]{6}) ]] || display_fail "no pixel at $2,$3 of $1"
  echo "${BASH_REMATCH[1]^^}"
}

xvfb_crop() {
  "$display_convert" "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6" || display_fail "cannot crop $1"
}

xvfb_expect_picture() { # EXPECTED.png ID NAME WHAT
  display_shown="window $2"
  display_expect_picture "$1" "$3" "$4" xvfb_screenshot "$2"
}

# Blocked in a call that waits for input (poll, select, epoll and their variants), as
# /proc/PID/syscall has it: its first field is "running" or the number of the call.
xvfb_in_wait() { # PID
  local call
  read -r call _ <"/proc/$1/syscall" 2>/dev/null || return 1
  case $call in
    7 | 23 | 232 | 270 | 271 | 281 | 441) return 0 ;;
    *) return 1 ;;
  esac
}

# "SOCKETS MINE PEERS": how many unix stream sockets the process holds, the bytes they hold
# unread, and the bytes their peers hold unread. ss prints a unix socket's inode as its port.
xvfb_queues() { # PID
  ss -xpn | awk -v me="pid=$1," '
    { unread[$6] = $3; peer[$6] = $8 }
    index($0, me) { mine[$6] = 1 }
    END {
      for (s in mine) { n++; own += unread[s]; peers += unread[peer[s]] }
      printf "%d %d %d\n", n, own, peers
    }'
}

# The server's clients, the processes at the other end of its connections, one a line; the
# first line is the bytes those connections hold unread either way. A client whose process
# ss cannot see (another user's) counts by its bytes alone.
xvfb_clients() {
  ss -xpn | awk -v server="pid=$XVFB_PID," '
    { unread[$6] = $3; peer[$6] = $8; owner[$6] = $0 }
    index($0, server) { served[$6] = 1 }
    END {
      for (s in served) {
        bytes += unread[s] + unread[peer[s]]
        rest = owner[peer[s]]
        while (match(rest, /pid=[0-9]+,/)) {
          client[substr(rest, RSTART + 4, RLENGTH - 5)] = 1
          rest = substr(rest, RSTART + RLENGTH)
        }
      }
      print bytes + 0
      for (p in client) print p
    }'
}

xvfb_clients_in_wait() { # PID...
  local p
  for p in "$@"; do xvfb_in_wait "$p" || return 1; done
}

# The server and its clients are looked at twice around the sockets, so that a process woken
# in between shows.
xvfb_idle() {
  [ -n "${XVFB_PID:-}" ] || display_fail "XVFB_PID is not set; run under tests/xvfb/run.sh"
  local clients
  mapfile -t clients < <(xvfb_clients)
  xvfb_in_wait "$XVFB_PID" && xvfb_clients_in_wait "${clients[@]:1}" || return 1
  mapfile -t clients < <(xvfb_clients)
  [ "${clients[0]}" -eq 0 ] && xvfb_clients_in_wait "${clients[@]:1}" && xvfb_in_wait "$XVFB_PID"
}

# Idle on two looks in a row, a poll apart: a reply the server sends on a request a client
# made just before the first look has had time to wake it.
xvfb_settled() {
  xvfb_idle || { xvfb_settled_once=; return 1; }
  [ -n "${xvfb_settled_once:-}" ] && return 0
  xvfb_settled_once=yes
  return 1
}

xvfb_wait_idle() { # PID WHAT
  kill -0 "$1" 2>/dev/null || display_fail "process $1 ended: $2"
  xvfb_settled_once=
  display_wait_until "process $1, the server and its other clients to finish with $2" xvfb_settled
}

# The bytes of a text in hexadecimal, to compare texts that need not be UTF-8.
xvfb_hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

xvfb_selection_holds() { # SELECTION TARGET HEX
  [ "$(timeout 2 xclip -o -selection "$1" -t "$2" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "$3" ]
}

# xclip offers TEXT on SELECTION as TARGET, and this returns once it holds the selection:
# xclip takes it only after the command that started it has returned. The read that shows it
# is one of the requests xclip serves (count it in -loops).
xvfb_offer() { # SELECTION TARGET TEXT [XCLIP-ARGS...]
  local selection=$1 target=$2 text=$3
  shift 3
  printf '%s' "$text" | xclip -i -selection "$selection" -t "$target" "$@"
  display_wait_until "xclip to hold \"$text\" on $selection" \
    xvfb_selection_holds "$selection" "$target" "$(xvfb_hex "$text")"
}
