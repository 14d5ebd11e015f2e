# The display tests' harness, shared by every display server they run on: Xvfb
# (tests/xvfb), openbox on it (tests/x11), headless sway (tests/wayland) and the tests' own
# compositor. tests/xvfb/lib.sh and tests/wayland/lib.sh source it and add what is their
# server's own; the run scripts that start a server use its second half.
#
# Every wait is for a state, never a fixed time, and gives up after $display_timeout seconds
# (30 unless the server's library sets it otherwise), failing the script with what it waited
# for. Messages begin with $display_name (the server's library sets it).
#
#   display_fail MESSAGE...           the script fails (status 1) with MESSAGE
#   display_require CMD...            skip (status 77) unless each command exists
#   display_poll COMMAND...           run COMMAND until it succeeds: status 1 when it never did
#                                     in time
#   display_wait_until WHAT COMMAND...   the same, failing the script with WHAT when it never did
#   display_wait_for_line FILE REGEX [SECONDS]   until a line of FILE matches (showing FILE when
#                                     none did)
#   display_ended PID                 whether the process has ended
#   display_wait_exit PID             until the program (a child of the script) ends; its
#                                     status in display_status; on a timeout the failure says
#                                     where the process stood (its state, kernel wait, call)
#   display_stop PID                  SIGTERM, then until it ends; one that is still there
#                                     after $display_timeout s is described and killed
#   display_expect_clean_exit PID STDERR   the program ends with status 0 and nothing in its
#                                     standard error's file
#   display_differing_pixels A.png B.png   how many pixels differ (0: the same picture; pictures
#                                     of different sizes differ in every pixel of A)
#   display_expect_picture EXPECTED.png NAME WHAT SHOOT [ARGS...]
#                                     until SHOOT ARGS... FILE.png takes a picture (of a window,
#                                     as its server shows it) that equals EXPECTED.png, the
#                                     headless driver's; see below
#
# For the run scripts, which start a server, run a command beside it and take it down:
#
#   display_server_begin DIR          DIR (made already) removed at the end, and the server
#                                     ($display_server_pid) and the command killed first
#   display_server_up WHAT LOG CHECK...   until CHECK succeeds while the server runs; status 2
#                                     with the server's LOG when it ended first or never did
#   display_run COMMAND...            COMMAND in the background (standard input its own), so
#                                     that a signal to the script (a test's timeout) is
#                                     handled at once; the script ends with its status

display_name=${display_name:-display}
display_timeout=${display_timeout:-30}
# Seconds between two looks at a state that is not there yet.
display_poll_interval=${display_poll_interval:-0.02}
# The `convert` first on PATH may not be ImageMagick's.
display_convert=/usr/bin/convert
display_compare=/usr/bin/compare

display_fail() {
  echo "$display_name: $*" >&2
  exit 1
}

display_require() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 ||
      { echo "$display_name: $cmd is not installed; skipping" >&2; exit 77; }
  done
}

# Milliseconds on a clock of this shell's own.
display_now_ms() {
  local now=${EPOCHREALTIME//[!0-9]/}
  echo $((now / 1000))
}

display_poll() {
  local deadline=$(($(display_now_ms) + display_timeout * 1000))
  until "$@"; do
    [ "$(display_now_ms)" -lt "$deadline" ] || return 1
    sleep "$display_poll_interval"
  done
}

display_wait_until() {
  local what=$1
  shift
  display_poll "$@" || display_fail "timed out after $display_timeout s waiting for $what"
}

display_wait_for_line() {
  local file=$1 regex=$2 seconds=${3:-$display_timeout}
  display_timeout=$seconds display_poll grep -Eq -- "$regex" "$file" 2>/dev/null && return 0
  echo "$display_name: timed out after $seconds s waiting for a line /$regex/ in $file; it holds:" >&2
  cat "$file" >&2
  exit 1
}

display_ended() {
  ! kill -0 "$1" 2>/dev/null
}

# "NAME, state S, waiting in WCHAN, system call N": where a process that does not end stands.
display_describe() { # PID
  local comm state wchan call
  comm=$(cat "/proc/$1/comm" 2>/dev/null) || { echo "gone"; return 0; }
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || true
  wchan=$(cat "/proc/$1/wchan" 2>/dev/null) || true
  call=$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null) || true
  echo "$comm, state ${state:-?}, waiting in ${wchan:-?}, system call ${call:-?}"
}

display_wait_exit() {
  display_poll display_ended "$1" ||
    display_fail "timed out after $display_timeout s waiting for process $1 to end ($(display_describe "$1"))"
  display_status=0
  wait "$1" || display_status=$?
}

display_expect_clean_exit() {
  display_wait_exit "$1"
  [ "$display_status" -eq 0 ] || display_fail "exit status $display_status"
  [ ! -s "$2" ] || display_fail "standard error: $(cat "$2")"
}

display_size() {
  "$display_convert" "$1" -format '%wx%h' info: 2>/dev/null || display_fail "cannot read $1"
}

display_differing_pixels() {
  local size_a size_b count
  size_a=$(display_size "$1")
  size_b=$(display_size "$2")
  if [ "$size_a" != "$size_b" ]; then
    echo $((${size_a%x*} * ${size_a#*x}))
    return 0
  fi
  # compare writes the count to standard error and exits 1 when the pictures differ.
  count=$("$display_compare" -metric AE "$1" "$2" null: 2>&1 >/dev/null) || true
  count=${count%% *}
  [[ $count =~ ^[0-9]+$ ]] || display_fail "cannot compare $1 with $2: $count"
  echo "$count"
}

# display_expect_picture EXPECTED.png NAME WHAT SHOOT [ARGS...]: the program repaints in its
# own time, so the picture is taken again until it equals the expected one. SHOOT fails while
# there is nothing to take (no such window yet); it or the caller sets display_shown to say
# where the picture is taken. On a timeout both pictures are kept as NAME-expected.png and
# NAME-actual.png in $TWIRLY_TEST_PICTURES (./test-pictures), and the script fails saying
# WHAT, how many pixels differ and, when they do, both sizes.
display_expect_picture() {
  local expected=$1 name=$2 what=$3 keep sizes=
  shift 3
  display_shot=$(mktemp "${TMPDIR:-/tmp}/display-shot.XXXXXX.png")
  display_differ=
  if display_poll display_shows "$expected" "$@"; then
    rm -f "$display_shot"
    return 0
  fi
  keep=${TWIRLY_TEST_PICTURES:-$PWD/test-pictures}
  mkdir -p "$keep"
  cp "$expected" "$keep/$name-expected.png"
  mv "$display_shot" "$keep/$name-actual.png"
  [ -n "$display_differ" ] ||
    display_fail "$what: timed out after $display_timeout s waiting for ${display_shown:-the window} to be shown"
  [ "$(display_size "$expected")" = "$(display_size "$keep/$name-actual.png")" ] ||
    sizes=", the picture $(display_size "$keep/$name-actual.png") for $(display_size "$expected")"
  display_fail "$what: timed out after $display_timeout s waiting for ${display_shown:-the window} to equal the headless picture; $display_differ pixels differ$sizes (pictures in $keep)"
}

# display_shows EXPECTED.png SHOOT [ARGS...]: whether a picture taken now equals it.
display_shows() {
  local expected=$1
  shift
  "$@" "$display_shot" || return 1
  display_differ=$(display_differing_pixels "$expected" "$display_shot")
  [ "$display_differ" = 0 ]
}

display_server_pid=
display_command_pid=
display_server_begin() {
  display_server_dir=$1
  trap display_server_end EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

display_stop() { # PID
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  if ! display_poll display_ended "$1"; then
    echo "$display_name: process $1 had not ended $display_timeout s after SIGTERM ($(display_describe "$1")); killed" >&2
    kill -KILL "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}

display_server_end() {
  display_stop "$display_command_pid"
  display_stop "$display_server_pid"
  rm -rf "$display_server_dir"
}

display_server_up() {
  local what=$1 log=$2 deadline
  shift 2
  deadline=$(($(display_now_ms) + display_timeout * 1000))
  until "$@"; do
    if display_ended "$display_server_pid"; then
      echo "$display_name: $what ended before it came up:" >&2
      cat "$log" >&2
      exit 2
    fi
    if [ "$(display_now_ms)" -ge "$deadline" ]; then
      echo "$display_name: timed out after $display_timeout s waiting for $what to come up:" >&2
      cat "$log" >&2
      exit 2
    fi
    sleep 0.01
  done
}

display_run() {
  "$@" <&0 &
  display_command_pid=$!
  local status=0
  wait "$display_command_pid" || status=$?
  display_command_pid=
  exit "$status"
}
