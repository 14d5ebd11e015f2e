# What the random-input storms (x11_storm.sh, wayland_storm.sh) share: the seeded draws, the
# record of the last events, and the judgement of how the program ended. Source it after the
# display's own helpers; the script defines start_program, which starts the program (its
# process id in pid, its standard error into $work/stderr) and waits for its frame.
#
#   storm_begin EVENTS SEED REPLAY-WORDS...   draws a seed when SEED is empty, prints it with
#                                    the command that replays it; makes $work, removed at the end
#   storm_draw                       the next event's four draws: kind (0-99), a, b, c
#   storm_key                        a key for a, b and c, in xdotool's notation
#   storm_note TEXT                  keeps TEXT as event $event's, the last 20 kept
#   storm_fail TEXT                  fails the storm, with the seed, the last events and what
#                                    the program wrote to standard error
#   storm_check_program              a legal Exit (status 0, nothing on standard error)
#                                    starts the program again; any other ending fails

storm_ping_every=25
storm_recent=()
storm_starts=0
storm_exits=0
event=0
pid=
other_pid=

storm_begin() {
  events=$1
  seed=${2:-$(($(od -An -N4 -tu4 /dev/urandom) % 2147483647))}
  shift 2
  echo "storm: seed $seed, $events events (replay: $* $events $seed)"
  RANDOM=$seed
  work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-storm.XXXXXX")
  trap storm_finish EXIT
}

# KILL: a stopped program ignores every other signal until it goes on.
storm_finish() {
  local p
  for p in "$pid" "$other_pid"; do
    [ -z "$p" ] || { kill -KILL "$p" && wait "$p"; } 2>/dev/null || true
  done
  rm -rf "$work"
}

# Four draws every event, whatever it is, so that a replay draws the same numbers.
storm_draw() {
  kind=$((RANDOM % 100))
  a=$RANDOM
  b=$RANDOM
  c=$RANDOM
}

storm_keys=(Alt_L F10 Tab shift+Tab Return Escape Up Down Left Right space BackSpace
  alt+o alt+b alt+f alt+x alt+n o b f x n a e r c l p g y w)

# One key in four a digit, for the options dialog's fields.
storm_key() {
  if [ $((b % 4)) -eq 0 ]; then
    echo $((c % 10))
  else
    echo "${storm_keys[a % ${#storm_keys[@]}]}"
  fi
}

storm_note() {
  storm_recent+=("$event: $*")
  [ ${#storm_recent[@]} -le 20 ] || storm_recent=("${storm_recent[@]:1}")
}

storm_fail() {
  echo "storm: seed $seed, event $event of $events: $*" >&2
  echo "storm: the last events:" >&2
  printf '  %s\n' "${storm_recent[@]}" >&2
  if [ -s "$work/stderr" ]; then
    echo "storm: the program's standard error:" >&2
    head -c 20000 "$work/stderr" >&2
  fi
  exit 1
}

storm_check_program() {
  if kill -0 "$pid" 2>/dev/null; then
    [ ! -s "$work/stderr" ] || storm_fail "the running program wrote to standard error"
    return 0
  fi
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || storm_fail "the program ended with status $status"
  [ ! -s "$work/stderr" ] || storm_fail "the program ended with status 0 but wrote to standard error"
  storm_exits=$((storm_exits + 1))
  storm_note "legal exit"
  start_program
}
