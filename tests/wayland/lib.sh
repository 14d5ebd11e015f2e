# Helpers for tests that drive real windows on the compositor tests/wayland/run.sh provides.
# Source it from a bash test script; every helper fails the script (exit 1) with a message
# instead of hanging.
#
#   wl_require CMD...                 skip (exit 77) unless each command exists
#   wl_as_user CMD...                 run CMD as the compositor's user (as root) or as is
#   wl_start CMD...                   the same in the background; its process id in wl_started
#   wl_private_copy FILE              a copy of FILE that the compositor's user may run
#   wl_input_start CLIENT [--no-pointer]   start the virtual keyboard (and pointer) client, the
#                                     program tests/wayland builds (a copy the user may run)
#   wl_input COMMAND                  one command to it (key ..., move X Y, down, up, click)
#   wl_key KEY...                     press keys, in xdotool's notation, one after another
#   wl_click X Y                      move the pointer to X,Y of the output and click (in the
#                                     compositor's units, as its window rectangles are)
#   wl_pointer_away                   the pointer to the output's corner, off every window
#   wl_window_rect JQ-FILTER          "X Y WIDTH HEIGHT" of the first window the filter
#                                     selects from the tree's windows (waits up to 10 s)
#   wl_windows                        every window as one JSON object per line
#   wl_screenshot "X Y W H" FILE.png  pixel-exact picture of that part of the output
#   wl_differing_pixels A.png B.png   how many pixels differ (0: the same picture)
#   wl_expect_picture "X Y W H" EXPECTED.png NAME WHAT [crop]
#                                     that part of the output equals the picture, once the
#                                     program has repainted in its own time; with crop only
#                                     its top-left part of the picture's size (a window at a
#                                     scale measures whole units of the compositor). On a
#                                     difference both pictures are kept as NAME-*.png in
#                                     $TWIRLY_TEST_PICTURES (./test-pictures) and the test
#                                     fails, saying WHAT
#   wl_work_dir NAME [SIGNAL]         a private folder in $work, removed when the script ends,
#                                     when SIGNAL (default TERM) also goes to the process $pid
#                                     names if set
#   wl_expect_clean_exit PID STDERR   the program (started by wl_start) ends within 5 s with
#                                     status 0 and nothing in its standard error's file

wl_timeout=${WAYLAND_TIMEOUT:-10}
wl_input_pid=

wl_fail() {
  echo "wayland: $*" >&2
  exit 1
}

wl_require() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 || { echo "wayland: $cmd is not installed; skipping" >&2; exit 77; }
  done
}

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
  dir=$(mktemp -d "$WAYLAND_TEST_DIR/program.XXXXXX") || wl_fail "no room in $WAYLAND_TEST_DIR"
  chmod 0755 "$dir"
  cp "$1" "$dir/" && chmod 0755 "$dir/$(basename "$1")" || wl_fail "cannot copy $1"
  echo "$dir/$(basename "$1")"
}

wl_input_start() {
  local client=$1 line
  shift
  coproc WL_INPUT { wl_as_user "$client" "$@" 2>&1; }
  wl_input_pid=$WL_INPUT_PID
  read -r -t "$wl_timeout" line <&"${WL_INPUT[0]}" || line=
  [ "$line" = ready ] || wl_fail "the virtual input client did not start: $line"
}

wl_input() {
  local line
  echo "$*" >&"${WL_INPUT[1]}" || wl_fail "the virtual input client is gone"
  read -r -t "$wl_timeout" line <&"${WL_INPUT[0]}" || line="no answer"
  [ "$line" = ok ] || wl_fail "input \"$*\": $line"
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

wl_windows() {
  swaymsg -t get_tree -r | jq -c '.. | objects | select(.type == "con" or .type == "floating_con")
    | select(.pid != null)'
}

wl_window_rect() {
  local rect
  for _ in $(seq $((wl_timeout * 20))); do
    rect=$(wl_windows | jq -r "select($1) | \"\\(.rect.x) \\(.rect.y) \\(.rect.width) \\(.rect.height)\"" |
      head -n 1) || true
    [ -n "$rect" ] && { echo "$rect"; return 0; }
    sleep 0.05
  done
  wl_fail "no window matches $1"
}

wl_screenshot() {
  local x y w h
  read -r x y w h <<<"$1"
  grim -g "$x,$y ${w}x$h" "$2" 2>/dev/null || wl_fail "cannot take a picture of $1"
}

wl_differing_pixels() {
  local n
  n=$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1) || true
  echo "${n%% *}"
}

wl_expect_picture() {
  local actual size differ= keep
  actual=$(mktemp "${TMPDIR:-/tmp}/wayland-shot.XXXXXX.png")
  size=$(/usr/bin/identify -format '%wx%h' "$2")
  for _ in $(seq 40); do
    wl_screenshot "$1" "$actual"
    [ "${5:-}" != crop ] || /usr/bin/convert "$actual" -crop "$size+0+0" +repage "$actual"
    differ=$(wl_differing_pixels "$2" "$actual")
    [ "$differ" = 0 ] && { rm -f "$actual"; return 0; }
    sleep 0.05
  done
  keep=${TWIRLY_TEST_PICTURES:-$PWD/test-pictures}
  mkdir -p "$keep"
  cp "$2" "$keep/$3-expected.png"
  mv "$actual" "$keep/$3-actual.png"
  wl_fail "$4: $differ pixels differ (pictures in $keep)"
}

wl_expect_clean_exit() {
  local status=0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$1" 2>/dev/null && wl_fail "still running 5 s later"
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || wl_fail "exit status $status"
  [ ! -s "$2" ] || wl_fail "standard error: $(cat "$2")"
}

wl_work_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  pid=
  wl_work_signal=${2:-TERM}
  trap '[ -z "$pid" ] || kill -"$wl_work_signal" "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
}
