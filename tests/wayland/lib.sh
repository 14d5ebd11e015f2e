# Helpers for tests that drive real windows on the compositor tests/wayland/run.sh provides,
# beside the harness's own (tests/display/lib.sh: display_fail, display_require, display_poll,
# display_wait_until, display_wait_exit, display_expect_clean_exit, display_differing_pixels,
# display_expect_picture). Source it from a bash test script; every helper fails the script
# (exit 1) with a message instead of hanging. Each wait is for a state (a window, its
# rectangle, a picture, a program's end), given up after $WAYLAND_TIMEOUT seconds (30 unless
# set) with what it waited for.
#
#   wl_as_user CMD...                 run CMD as the compositor's user (as root) or as is
#   wl_start CMD...                   the same in the background; its process id in wl_started
#   wl_private_copy FILE              a copy of FILE that the compositor's user may run
#   wl_input_start CLIENT [--no-pointer]   start the virtual keyboard (and pointer) client, the
#                                     program tests/wayland builds (a copy the user may run)
#   wl_input COMMAND                  one command to it (key ..., move X Y, down, up, click),
#                                     answered once the compositor has taken it
#   wl_input_end                      the client told to quit: it must end with status 0 and
#                                     nothing more to say
#   wl_key KEY...                     press keys, in xdotool's notation, one after another
#   wl_click X Y                      move the pointer to X,Y of the output and click (in the
#                                     compositor's units, as its window rectangles are)
#   wl_pointer_away                   the pointer to the output's corner, off every window
#   wl_drag JQ-FILTER move|resize X Y DX DY [PICTURE-COMMAND]
#                                     the left button down at X,Y and the pointer taken DX,DY
#                                     further, moving or resizing the window the filter selects
#                                     as the compositor does, then up; see below. A resize
#                                     ends once the window shows the picture that
#                                     PICTURE-COMMAND WIDTH HEIGHT FILE.png makes for its size
#   wl_window_rect JQ-FILTER          "X Y WIDTH HEIGHT" of the first window the filter
#                                     selects from the tree's windows, once there is one
#   wl_rect_now JQ-FILTER             the same at once, or nothing
#   wl_rect_becomes JQ-FILTER "X Y W H" WHAT
#                                     waits until the window stands so, as the compositor has it
#   wl_windows                        every window as one JSON object per line
#   wl_screenshot "X Y W H" FILE.png  pixel-exact picture of that part of the output
#   wl_expect_picture "X Y W H" EXPECTED.png NAME WHAT [crop]
#                                     that part of the output equals the picture, once the
#                                     program has repainted in its own time; with crop only
#                                     its top-left part of the picture's size (a window at a
#                                     scale measures whole units of the compositor); see
#                                     display_expect_picture
#   wl_expect_window_picture JQ-FILTER EXPECTED.png NAME WHAT [crop]
#                                     the same for the window the filter selects, wherever
#                                     and whenever it is shown
#   wl_compositor_start COMPOSITOR DIR ARGS...
#                                     the tests' own compositor (tests/wayland, its socket in
#                                     DIR) once it is ready: its process id in
#                                     wl_compositor_pid, its socket (for WAYLAND_DISPLAY) in
#                                     wl_compositor_socket
#   wl_compositor_ask COMMAND...      one command to it; its answer on standard output
#   wl_work_dir NAME [SIGNAL]         a private folder in $work, removed when the script ends,
#                                     when SIGNAL (default TERM) also goes to the process $pid
#                                     names if set

display_name=wayland
display_timeout=${WAYLAND_TIMEOUT:-30}
# Each look at the compositor's state asks it over IPC or takes a picture.
display_poll_interval=0.05
source "$(dirname "${BASH_SOURCE[0]}")/../display/lib.sh"
wl_input_pid=

wl_as_user() {
  if [ -n "${WAYLAND_TEST_USER:-}" ]; then
    setpriv "--reuid=$(id -u "$WAYLAND_TEST_USER")" "--regid=$(id -g "$WAYLAND_TEST_USER")" \
      --clear-groups -- env HOME=/nonexistent TMPDIR="$WAYLAND_TEST_DIR" "$@"
  else
    "$@"
  fi
}

wl_start() {
  # The subshell becomes the program, so that its process id is the program's.
  (
    if [ -n "${WAYLAND_TEST_USER:-}" ]; then
      exec setpriv "--reuid=$(id -u "$WAYLAND_TEST_USER")" "--regid=$(id -g "$WAYLAND_TEST_USER")" \
        --clear-groups -- env HOME=/nonexistent TMPDIR="$WAYLAND_TEST_DIR" "$@"
    fi
    exec "$@"
  ) &
  wl_started=$!
}

# The build tree may lie where the compositor's user cannot reach (a root-only folder).
# The copy keeps the program's name, which it speaks with.
wl_private_copy() {
  local dir
  dir=$(mktemp -d "$WAYLAND_TEST_DIR/program.XXXXXX") || display_fail "no room in $WAYLAND_TEST_DIR"
  chmod 0755 "$dir"
  cp "$1" "$dir/" && chmod 0755 "$dir/$(basename "$1")" || display_fail "cannot copy $1"
  echo "$dir/$(basename "$1")"
}

# The client's standard error goes to a file of its own, read when it ends: what it says
# there (a sanitizer's report among it) fails the test.
wl_input_start() {
  local client=$1 line
  shift
  wl_input_errors=$(mktemp "${WAYLAND_TEST_DIR:-${TMPDIR:-/tmp}}/virtual-input.XXXXXX")
  coproc WL_INPUT { wl_as_user "$client" "$@" 2>"$wl_input_errors"; }
  wl_input_pid=$WL_INPUT_PID
  wl_input_to=${WL_INPUT[1]}
  wl_input_from=${WL_INPUT[0]}
  read -r -t "$display_timeout" line <&"$wl_input_from" || line=
  [ "$line" = ready ] ||
    display_fail "the virtual input client did not start: $line $(cat "$wl_input_errors")"
}

wl_input() {
  local line
  echo "$*" >&"$wl_input_to" || display_fail "the virtual input client is gone"
  read -r -t "$display_timeout" line <&"$wl_input_from" || line="no answer in $display_timeout s"
  [ "$line" = ok ] || display_fail "input \"$*\": $line"
}

wl_input_end() {
  echo quit >&"$wl_input_to" || display_fail "the virtual input client is gone"
  display_wait_exit "$wl_input_pid"
  wl_input_pid=
  [ "$display_status" -eq 0 ] || display_fail "the virtual input client ended with status $display_status"
  [ ! -s "$wl_input_errors" ] ||
    display_fail "the virtual input client's standard error: $(cat "$wl_input_errors")"
  rm -f "$wl_input_errors"
}

wl_key() {
  local key
  for key in "$@"; do
    wl_input key "$key"
  done
}

wl_click() {
  wl_input move "$1" "$2"
  wl_input click
}

wl_pointer_away() {
  wl_input away
}

# wl_drag: the compositor moves or resizes a window only once the program, in answer to the
# press, has asked it to, and from where the pointer is by then. So the pointer goes to and
# fro by the press, a step of two units (more than the compositor's rounding), until the window
# follows it; then it goes DX,DY on from where the compositor began, and the button comes up
# once the window, as the compositor reports it, has followed the last motion (to within the
# compositor's rounding). A program slow to follow may answer the compositor's sizes of earlier
# motions after the last one, and sway then takes such a size for the window's own: so a
# resize also waits until the program has drawn the window at its size (which only its
# picture shows), repeating the last motion meanwhile.
wl_drag() {
  local filter=$1 kind=$2 x=$3 y=$4 dx=$5 dy=$6 step_x step_y at_x at_y from_x from_y i rect
  wl_drag_picture_command=${7:-}
  wl_drag_picture_size=
  case $kind in
    move | resize) ;;
    *) display_fail "wl_drag: $kind is neither move nor resize" ;;
  esac
  step_x=$(((dx > 0) * 2 - (dx < 0) * 2))
  step_y=$(((dy > 0) * 2 - (dy < 0) * 2))
  wl_drag_filter=$filter
  wl_drag_kind=$kind
  rect=$(wl_window_rect "$filter")
  wl_drag_start=$(wl_drag_amount "$rect")
  wl_drag_at=0
  wl_input move "$x" "$y"
  wl_input down
  display_wait_until "the compositor to $kind the window ($filter) with the pointer, the button down at $x,$y" \
    wl_drag_follows "$x" "$y" "$step_x" "$step_y"
  # The window followed the step the pointer last took: the compositor began at the other end.
  at_x=$((x + wl_drag_at * step_x)) at_y=$((y + wl_drag_at * step_y))
  from_x=$((x + (1 - wl_drag_at) * step_x)) from_y=$((y + (1 - wl_drag_at) * step_y))
  for i in 1 2 3; do
    wl_input move $((at_x + (from_x + dx - at_x) * i / 4)) $((at_y + (from_y + dy - at_y) * i / 4))
  done
  display_shot=$(mktemp "${TMPDIR:-/tmp}/wayland-shot.XXXXXX.png")
  wl_drag_picture=$display_shot.expected.png
  wl_crop_size=
  display_differ=
  display_poll wl_drag_arrived $((from_x + dx)) $((from_y + dy)) "$dx" "$dy" || {
    rm -f "$display_shot" "$wl_drag_picture"
    display_fail "timed out after $display_timeout s waiting for the window ($filter) to follow the pointer's last motion to $((from_x + dx)),$((from_y + dy)), $dx,$dy from where the compositor began at $from_x,$from_y${wl_drag_picture_command:+, and to show its picture}; it stands at $wl_rect ($wl_drag_start before the drag)${display_differ:+, $display_differ pixels differ}"
  }
  rm -f "$display_shot" "$wl_drag_picture"
  wl_input up
  wl_pointer_away
}

# wl_drag_amount "X Y W H": what a drag changes, the position or the size.
wl_drag_amount() {
  local x y w h
  read -r x y w h <<<"$1"
  if [ "$wl_drag_kind" = move ]; then echo "$x $y"; else echo "$w $h"; fi
}

# wl_drag_follows X Y STEP_X STEP_Y: one step to or fro; whether the window has followed.
wl_drag_follows() {
  wl_drag_at=$((1 - wl_drag_at))
  wl_input move $(($1 + wl_drag_at * $3)) $(($2 + wl_drag_at * $4))
  wl_rect=$(wl_rect_now "$wl_drag_filter")
  [ -n "$wl_rect" ] && [ "$(wl_drag_amount "$wl_rect")" != "$wl_drag_start" ]
}

# wl_drag_arrived X Y DX DY: the pointer to X,Y (again); whether the window has changed by
# the drag there (and shows its picture at its size, for a resize given one: all but the rows
# by the bottom edge, where the compositor draws the pointer over it).
wl_drag_arrived() {
  local start_x start_y now_x now_y size wx wy
  wl_input move "$1" "$2"
  wl_rect=$(wl_rect_now "$wl_drag_filter")
  [ -n "$wl_rect" ] || return 1
  read -r start_x start_y <<<"$wl_drag_start"
  read -r now_x now_y <<<"$(wl_drag_amount "$wl_rect")"
  wl_near $((now_x - start_x)) "$3" && wl_near $((now_y - start_y)) "$4" || return 1
  [ -n "$wl_drag_picture_command" ] || return 0
  read -r wx wy now_x now_y <<<"$wl_rect"
  size="${now_x}x$now_y"
  if [ "$size" != "$wl_drag_picture_size" ]; then
    "$wl_drag_picture_command" "$now_x" "$now_y" "$wl_drag_picture"
    "$display_convert" "$wl_drag_picture" -crop "${now_x}x$((now_y - 32))+0+0" +repage \
      "$wl_drag_picture"
    wl_drag_picture_size=$size
  fi
  display_shows "$wl_drag_picture" wl_shoot_rect "$wx $wy $now_x $((now_y - 32))"
}

# wl_near A B: A lies within 2 of B.
wl_near() {
  [ $(($1 - $2)) -ge -2 ] && [ $(($1 - $2)) -le 2 ]
}

wl_windows() {
  swaymsg -t get_tree -r | jq -c '.. | objects | select(.type == "con" or .type == "floating_con")
    | select(.pid != null)'
}

wl_rect_now() {
  wl_windows | jq -r "select($1) | \"\\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)\"" |
    head -n 1 || true
}

wl_window_found() {
  wl_rect=$(wl_rect_now "$1")
  [ -n "$wl_rect" ]
}

wl_window_rect() {
  display_wait_until "a window that matches $1" wl_window_found "$1"
  echo "$wl_rect"
}

wl_rect_is() {
  wl_rect=$(wl_rect_now "$1")
  [ "$wl_rect" = "$2" ]
}

wl_rect_becomes() {
  display_poll wl_rect_is "$1" "$2" ||
    display_fail "$3: timed out after $display_timeout s waiting for the window to stand at $2; it stands at ${wl_rect:-nowhere}"
}

wl_screenshot() {
  local x y w h
  read -r x y w h <<<"$1"
  grim -g "$x,$y ${w}x$h" "$2" 2>/dev/null || display_fail "cannot take a picture of $1"
}

wl_expect_picture() { # "X Y W H" EXPECTED.png NAME WHAT [crop]
  wl_crop_size=
  [ "${5:-}" != crop ] || wl_crop_size=$(display_size "$2")
  display_expect_picture "$2" "$3" "$4" wl_shoot_rect "$1"
}

wl_expect_window_picture() { # JQ-FILTER EXPECTED.png NAME WHAT [crop]
  wl_crop_size=
  [ "${5:-}" != crop ] || wl_crop_size=$(display_size "$2")
  display_expect_picture "$2" "$3" "$4" wl_shoot_window "$1"
}

# wl_shoot_rect "X Y W H" FILE.png: the picture there, cut to $wl_crop_size when set.
wl_shoot_rect() {
  display_shown="the picture at $1"
  wl_screenshot "$1" "$2"
  [ -z "${wl_crop_size:-}" ] ||
    "$display_convert" "$2" -crop "$wl_crop_size+0+0" +repage "$2"
}

# wl_shoot_window JQ-FILTER FILE.png: the same for the window, once there is one.
wl_shoot_window() {
  local rect
  rect=$(wl_rect_now "$1")
  display_shown="a window that matches $1"
  [ -n "$rect" ] || return 1
  wl_shoot_rect "$rect" "$2"
}

wl_compositor_start() {
  local compositor=$1 dir=$2 ready
  shift 2
  coproc WL_COMPOSITOR { XDG_RUNTIME_DIR=$dir exec "$compositor" "$@"; }
  wl_compositor_pid=$WL_COMPOSITOR_PID
  wl_compositor_to=${WL_COMPOSITOR[1]}
  wl_compositor_from=${WL_COMPOSITOR[0]}
  read -r -t "$display_timeout" ready wl_compositor_socket <&"$wl_compositor_from" ||
    display_fail "timed out after $display_timeout s waiting for the compositor to start"
  [ "$ready" = ready ] || display_fail "the compositor said: $ready $wl_compositor_socket"
}

wl_compositor_ask() {
  local answer
  echo "$*" >&"$wl_compositor_to" || display_fail "the compositor is gone"
  read -r -t "$display_timeout" answer <&"$wl_compositor_from" ||
    display_fail "the compositor did not answer \"$*\" in $display_timeout s"
  echo "$answer"
}

wl_work_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  pid=
  wl_work_signal=${2:-TERM}
  trap '[ -z "$pid" ] || kill -"$wl_work_signal" "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
}
