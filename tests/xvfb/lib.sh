# Helpers for tests that drive real windows on the display tests/xvfb/run.sh provides.
# Source it from a bash test script; every helper fails the script (exit 1) with a message
# instead of hanging.
#
#   xvfb_require CMD...              skip (exit 77) unless each command exists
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
#   xvfb_differing_pixels A.png B.png    how many pixels differ (0: the same picture)
#   xvfb_wait_for_line FILE REGEX [SECONDS]   until a line of FILE matches (default 30 s)
#   xvfb_poll COMMAND...             until COMMAND succeeds (status 1 after 30 s)
#   xvfb_wait_until WHAT COMMAND...  the same, failing the script with WHAT when it never did
#   xvfb_idle                        whether every client has taken all the server sent it,
#                                    the server all they sent, and all sit in their wait
#   xvfb_wait_idle PID WHAT          until the program PID runs and the display is idle (after
#                                    input, before the next)
#   xvfb_wait_exit PID               until the program ends; its status in $xvfb_status

# A deadline, not a pause: generous, so that a loaded machine is not taken for a fault.
xvfb_timeout=${XVFB_TIMEOUT:-30}
# The `convert` first on PATH may not be ImageMagick's.
xvfb_convert=/usr/bin/convert
xvfb_compare=/usr/bin/compare
xvfb_import=/usr/bin/import

xvfb_fail() {
  echo "xvfb: $*" >&2
  exit 1
}

xvfb_require() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 || { echo "xvfb: $cmd is not installed; skipping" >&2; exit 77; }
  done
}

xvfb_find_window() {
  local id
  id=$(timeout "$xvfb_timeout" xdotool search --sync --name "$1" 2>/dev/null | head -n 1) ||
    true
  [ -n "$id" ] || xvfb_fail "no window named /$1/ appeared"
  echo "$id"
}

xvfb_find_window_of_pid() {
  local id
  # Shown, not only made: a program may make its window hidden and show it once painted, and
  # a window not yet shown cannot take the keyboard.
  id=$(timeout "$xvfb_timeout" xdotool search --sync --onlyvisible --pid "$1" --name . 2>/dev/null |
    head -n 1) || true
  if [ -z "$id" ]; then
    kill -0 "$1" 2>/dev/null || xvfb_fail "process $1 ended before it showed a window"
    xvfb_fail "process $1 runs but showed no window within $xvfb_timeout s"
  fi
  echo "$id"
}

# `key --window` and `click --window` send synthetic events (XSendEvent), which leave the
# server's keyboard state, focus and pointer grabs behind; real input to the focused window
# arrives as a user's would.
xvfb_focus() {
  timeout "$xvfb_timeout" xdotool windowfocus --sync "$1" || xvfb_fail "cannot focus window $1"
}

xvfb_focus_besides() {
  xvfb_focused=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ -n "$xvfb_focused" ] && ! printf '%s\n' "$@" | grep -qx -- "$xvfb_focused"
}

xvfb_focused_window_besides() {
  xvfb_focused=
  xvfb_wait_until "a window but $* to take the keyboard" xvfb_focus_besides "$@"
  echo "$xvfb_focused"
}

xvfb_click() {
  xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}" || xvfb_fail "cannot click $1"
}

xvfb_geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")" || xvfb_fail "no geometry for window $1"
  echo "$X $Y $WIDTH $HEIGHT"
}

xvfb_screenshot() {
  "$xvfb_import" -window "$1" "$2" || xvfb_fail "cannot take a picture of window $1"
}

xvfb_pixel() {
  local line
  line=$("$xvfb_convert" "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1) ||
    xvfb_fail "cannot read $1"
  [[ $line =~ \#([0-9A-Fa-f]{6}) ]] || xvfb_fail "no pixel at $2,$3 of $1"
  echo "${BASH_REMATCH[1]^^}"
}

xvfb_crop() {
  "$xvfb_convert" "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6" || xvfb_fail "cannot crop $1"
}

# Pictures of different sizes count as entirely different.
xvfb_differing_pixels() {
  local size_a size_b count
  size_a=$("$xvfb_convert" "$1" -format '%wx%h' info:) || xvfb_fail "cannot read $1"
  size_b=$("$xvfb_convert" "$2" -format '%wx%h' info:) || xvfb_fail "cannot read $2"
  if [ "$size_a" != "$size_b" ]; then
    echo $((${size_a%x*} * ${size_a#*x}))
    return 0
  fi
  # compare writes the count to standard error and exits 1 when the pictures differ.
  count=$("$xvfb_compare" -metric AE "$1" "$2" null: 2>&1 >/dev/null) || true
  [[ $count =~ ^[0-9]+$ ]] || xvfb_fail "cannot compare $1 with $2: $count"
  echo "$count"
}

xvfb_wait_for_line() {
  local file=$1 regex=$2 seconds=${3:-$xvfb_timeout}
  xvfb_timeout=$seconds xvfb_poll grep -Eq -- "$regex" "$file" 2>/dev/null && return 0
  echo "xvfb: no line /$regex/ in $file after $seconds s; it holds:" >&2
  cat "$file" >&2
  exit 1
}

xvfb_now_ms() {
  local now
  now=$(date +%s%N)
  echo $((now / 1000000))
}

xvfb_poll() {
  local deadline=$(($(xvfb_now_ms) + xvfb_timeout * 1000))
  until "$@"; do
    [ "$(xvfb_now_ms)" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

xvfb_wait_until() {
  local what=$1
  shift
  xvfb_poll "$@" || xvfb_fail "timed out after $xvfb_timeout s waiting for $what"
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
  [ -n "${XVFB_PID:-}" ] || xvfb_fail "XVFB_PID is not set; run under tests/xvfb/run.sh"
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
  kill -0 "$1" 2>/dev/null || xvfb_fail "process $1 ended: $2"
  xvfb_settled_once=
  xvfb_wait_until "process $1, the server and its other clients to finish with $2" xvfb_settled
}

xvfb_ended() { # PID
  ! kill -0 "$1" 2>/dev/null
}

xvfb_wait_exit() { # PID
  xvfb_wait_until "process $1 to end" xvfb_ended "$1"
  xvfb_status=0
  wait "$1" || xvfb_status=$?
}
