#!/usr/bin/env bash
# The display lost at every point of the program's start-up: each time it ends with status 1
# and exactly one line on standard error, "twirly: cannot open a display: ..." or "twirly:
# lost the display: ...", never by a signal and never left hanging. The display is open once
# the server has answered the program's opening (X11: its whole set-up reply; Wayland: its
# answer to the first roundtrip); a loss before that is "cannot open", one after it "lost".
#
#   startup_display_lost.sh TWIRLY x11-kill TRIALS MAX_MS
#   startup_display_lost.sh TWIRLY wayland-kill TRIALS MAX_MS COMPOSITOR
#   startup_display_lost.sh TWIRLY sway-kill TRIALS MAX_MS WAYLAND_RUN
#   startup_display_lost.sh TWIRLY x11-cut POINTS PROXY
#   startup_display_lost.sh TWIRLY wayland-cut POINTS PROXY COMPOSITOR
#
# x11-kill starts an Xvfb of its own for each trial and kills it (SIGKILL and SIGTERM in
# turn) a delay after the program starts, the delays spread over 0..MAX_MS; wayland-kill the
# same with the test compositor (tests/wayland/scale_compositor.cpp), sway-kill with a
# headless sway that tests/wayland/run.sh (WAYLAND_RUN) starts for each trial. Each adds
# trials with the server stopped before the program starts and killed once the program has
# connected, which never opens the display. A kill's moment is not the program's, so either
# line is right for the others.
# The -cut ways run on the display tests/xvfb/run.sh provides (x11-cut) or one test
# compositor (wayland-cut) through connection_cut_proxy, which cuts the connection after an
# exact byte: first one start-up passes whole to count its bytes up to the first picture,
# then about POINTS cut points are spread over each direction (requests and replies or
# events), with the first 40 bytes of each (the connection's set-up) taken one by one, and
# each side of the opening's end, which decides the line: a cut of the server's bytes before
# the opening's answer is whole gives "cannot open", at or after it "lost"; a cut of the
# client's bytes gives "lost" when the proxy had passed that answer whole before it (X11:
# any cut past the set-up request, as the client sends nothing more until the reply).
# The summary line gives the trials, the endings and the lines seen.
set -euo pipefail
twirly=$1
how=$2
shift 2

work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-startup-lost.XXXXXX")
chmod 0700 "$work"
pid=
server_pid=
proxy_pid=
sway_run_pid=
runtime=$work
finish() {
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
  [ -z "$proxy_pid" ] || kill "$proxy_pid" 2>/dev/null || true
  [ -z "$server_pid" ] || kill -9 "$server_pid" 2>/dev/null || true
  [ -z "$sway_run_pid" ] || kill "$sway_run_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "startup-lost: $*" >&2
  exit 1
}
need() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 || { echo "startup-lost: $cmd is not installed; skipping" >&2; exit 77; }
  done
}

trials=0
failures=0
cannot_open=0
lost=0
declare -A statuses=()
failed=()

# A program that has not ended this long after its display went hangs: generous, so that a
# sanitizer build starting on a loaded machine is not taken for one.
hang_seconds=30

# judge WHAT [DUE]: the program `pid`, its display gone (or about to go), must end within
# hang_seconds with status 1 and one line of the two kinds on standard error; with DUE
# ("cannot open a display" or "lost the display"), that one.
judge() {
  local what=$1 due=${2:-} status line deadline=$((SECONDS + hang_seconds))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.05
  done
  trials=$((trials + 1))
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    statuses[hang]=$((${statuses[hang]:-0} + 1))
    failures=$((failures + 1))
    failed+=("$what: still running $hang_seconds s after the display went; standard error: $(head -c 300 "$work/stderr")")
    return 0
  fi
  status=0
  wait "$pid" || status=$?
  pid=
  statuses[$status]=$((${statuses[$status]:-0} + 1))
  line=$(head -n 1 "$work/stderr")
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    [[ $line =~ ^twirly:\ (cannot\ open\ a\ display|lost\ the\ display):\ .+$ ]]; then
    if [ -n "$due" ] && [ "${BASH_REMATCH[1]}" != "$due" ]; then
      failures=$((failures + 1))
      failed+=("$what: \"${BASH_REMATCH[1]}\" where \"$due\" was due: $line")
      return 0
    fi
    case ${BASH_REMATCH[1]} in
      cannot*) cannot_open=$((cannot_open + 1)) ;;
      *) lost=$((lost + 1)) ;;
    esac
    return 0
  fi
  failures=$((failures + 1))
  local ending="status $status"
  [ "$status" -le 128 ] || ending="signal $((status - 128))"
  failed+=("$what: $ending, standard error: $(head -c 300 "$work/stderr" | tr '\n' '|')")
}

summary() {
  local s list=
  for s in "${!statuses[@]}"; do list+=" ${statuses[$s]}x${s}"; done
  echo "$how: $trials trials, endings:${list}; one line each in $((cannot_open + lost))" \
    "($cannot_open \"cannot open a display\", $lost \"lost the display\"), $failures failed"
  if [ "$failures" -gt 0 ]; then
    printf '  %s\n' "${failed[@]:0:20}" >&2
    exit 1
  fi
}

# delay_of I COUNT MAX_MS: the Ith of COUNT delays spread over 0..MAX_MS, in seconds.
delay_of() {
  awk -v i="$1" -v n="$2" -v max="$3" 'BEGIN { printf "%.3f", (n > 1 ? i * max / (n - 1) : 0) / 1000 }'
}

# connected: once the program `pid` holds a socket (it has connected to the stopped server).
wait_until_connected() {
  for _ in $(seq 200); do
    find "/proc/$pid/fd" -lname 'socket:*' 2>/dev/null | grep -q . && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.01
  done
  fail "the program did not connect to the stopped server"
}

# X11: an Xvfb of the trial's own, `server_pid` and `display` set. Its number is taken from
# far above those that servers choosing the lowest free one take (and those of the cut proxy),
# starting at one of this run's own: a program that connects only after its server was killed
# must find no server there, not another test's that has just taken the freed number.
next_display=$((1000 + ($$ * 37) % 1000))
start_xvfb() {
  local tries
  for ((tries = 0; tries < 1000; tries++)); do
    display=$next_display
    next_display=$((1000 + (next_display - 999) % 1000))
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
    rm -f "$work/display"
    Xvfb ":$display" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
      3>"$work/display" >"$work/xvfb.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1000); do
      read -r _ 2>/dev/null <"$work/display" && return 0
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.01
    done
    # Taken by another server meanwhile: the next number.
    wait "$server_pid" 2>/dev/null || true
    grep -q "already active" "$work/xvfb.log" || break
  done
  display=
  fail "Xvfb did not come up: $(cat "$work/xvfb.log")"
}

# The server killed, and what a killed Xvfb leaves behind removed.
end_server() { # SIGNAL
  kill "-$1" "$server_pid" 2>/dev/null || true
  kill -CONT "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  if [ -n "${display:-}" ]; then
    rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
    display=
  fi
}

start_x11_program() {
  env -u WAYLAND_DISPLAY DISPLAY=":$1" "$twirly" 2>"$work/stderr" </dev/null &
  pid=$!
}

# Wayland: the test compositor, `server_pid` and `socket` set; it reads its commands from
# `compositor_in`, which the script holds open.
start_compositor() {
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  XDG_RUNTIME_DIR=$work "$compositor" 1 <"$work/in" >"$work/out" 2>"$work/compositor.log" &
  server_pid=$!
  exec {compositor_in}>"$work/in"
  socket=
  for _ in $(seq 1000); do
    read -r ready socket 2>/dev/null <"$work/out" && [ "$ready" = ready ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.01
  done
  fail "the compositor did not come up: $(cat "$work/compositor.log")"
}

end_compositor() { # SIGNAL
  end_server "$1"
  exec {compositor_in}>&-
  rm -f "$work/$socket" "$work/$socket.lock"
}

start_wayland_program() { # SOCKET
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$1" "$twirly" 2>"$work/stderr" \
    </dev/null &
  pid=$!
}

# sway through run.sh, which hands over its socket, folder and process and then waits.
start_sway() {
  rm -f "$work/sway"
  # shellcheck disable=SC2016 # expanded by the shell run.sh starts
  "$wayland_run" bash -c 'echo "$WAYLAND_DISPLAY $XDG_RUNTIME_DIR $WAYLAND_SWAY_PID" >"$1"
    exec sleep 60' sway-trial "$work/sway" >"$work/sway.log" 2>&1 &
  sway_run_pid=$!
  server_pid=
  for _ in $(seq 1000); do
    read -r socket runtime server_pid 2>/dev/null <"$work/sway" && [ -n "$server_pid" ] && return 0
    kill -0 "$sway_run_pid" 2>/dev/null || break
    sleep 0.01
  done
  fail "sway did not come up: $(cat "$work/sway.log")"
}

end_sway() { # SIGNAL
  kill "-$1" "$server_pid" 2>/dev/null || true
  kill -CONT "$server_pid" 2>/dev/null || true
  server_pid=
  kill "$sway_run_pid" 2>/dev/null || true
  wait "$sway_run_pid" 2>/dev/null || true
  sway_run_pid=
}

case $how in
  x11-kill | wayland-kill | sway-kill)
    count=$1
    max_ms=$2
    case $how in
      x11-kill)
        need Xvfb
        start=start_xvfb end=end_server program=start_x11_program
        ;;
      wayland-kill)
        compositor=$3
        start=start_compositor end=end_compositor program=start_wayland_program
        ;;
      sway-kill)
        need sway
        wayland_run=$3
        start=start_sway end=end_sway program=start_wayland_program
        ;;
    esac
    for ((i = 0; i < count; i++)); do
      delay=$(delay_of "$i" "$count" "$max_ms")
      signal=KILL
      [ $((i % 2)) -eq 0 ] || signal=TERM
      $start
      $program "${display:-$socket}"
      sleep "$delay"
      $end "$signal"
      judge "server killed (SIG$signal) ${delay}s after the start"
    done
    for signal in KILL TERM KILL; do
      $start
      kill -STOP "$server_pid"
      $program "${display:-$socket}"
      wait_until_connected
      $end "$signal"
      judge "server stopped, then killed (SIG$signal) once the program had connected" \
        "cannot open a display"
    done
    summary
    ;;

  x11-cut | wayland-cut)
    points=$1
    proxy=$2
    if [ "$how" = x11-cut ]; then
      need xdotool
      [ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set; run under tests/xvfb/run.sh"
      server_socket=/tmp/.X11-unix/X${DISPLAY#:}
      listen=(--x11)
    else
      compositor=$3
      start_compositor
      server_socket=$work/$socket
      listen=(--listen "$work/cut")
    fi

    # start_proxy LIMIT...: the proxy, and the address it listens at in `address`.
    start_proxy() {
      # Emptied here, not by the redirection below, which the background job may make only
      # after the loop has read the previous proxy's address.
      : >"$work/proxy"
      "$proxy" "${listen[@]}" --to "$server_socket" "$@" >"$work/proxy" 2>"$work/proxy.log" &
      proxy_pid=$!
      address=
      for _ in $(seq 500); do
        address=$(awk '$1 == "ready" { print $2 }' "$work/proxy")
        [ -n "$address" ] && return 0
        kill -0 "$proxy_pid" 2>/dev/null || break
        sleep 0.01
      done
      fail "the proxy did not start: $(cat "$work/proxy.log")"
    }
    start_program() {
      if [ "$how" = x11-cut ]; then
        start_x11_program "${address#:}"
      else
        start_wayland_program "$work/cut"
      fi
    }
    # The counts so far, "UP DOWN", asked of the proxy.
    counts() {
      local before
      before=$(grep -c '^count' "$work/proxy" || true)
      kill -USR1 "$proxy_pid"
      for _ in $(seq 500); do
        [ "$(grep -c '^count' "$work/proxy" || true)" -gt "$before" ] && break
        sleep 0.01
      done
      awk '$1 == "count" { up = $3; down = $5 } END { print up, down }' "$work/proxy"
    }
    # shown: once the program's first picture is on the display.
    wait_until_shown() {
      if [ "$how" = x11-cut ]; then
        timeout 10 xdotool search --sync --onlyvisible --pid "$pid" --name . >/dev/null ||
          fail "the program's window did not appear through the proxy: $(cat "$work/stderr")"
        return 0
      fi
      local before
      for _ in $(seq 200); do
        before=$(wc -l <"$work/out")
        echo first >&"$compositor_in"
        for _ in $(seq 100); do
          [ "$(wc -l <"$work/out")" -gt "$before" ] && break
          sleep 0.01
        done
        [ "$(tail -n 1 "$work/out")" = none ] || return 0
        sleep 0.05
      done
      fail "the program's window did not appear through the proxy: $(cat "$work/stderr")"
    }

    # A whole start-up through the proxy: its bytes up to the first picture, once the
    # conversation has gone quiet.
    start_proxy
    start_program
    wait_until_shown
    previous=
    for _ in $(seq 100); do
      now=$(counts)
      [ "$now" = "$previous" ] && break
      previous=$now
      sleep 0.05
    done
    read -r total_up total_down <<<"$now"
    read -r _ _ opening_up _ opening_down < <(grep '^opened' "$work/proxy") ||
      fail "the proxy did not see the connection's opening: $(cat "$work/proxy")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
    proxy_pid=
    echo "$how: a whole start-up sends $total_up bytes and receives $total_down;" \
      "its opening $opening_up and $opening_down"

    not_reached=0
    for direction in up down; do
      total=total_$direction
      total=${!total}
      cuts=()
      for ((n = 0; n < 40 && n < total; n++)); do cuts+=("$n"); done
      opening=opening_$direction
      for n in $((${!opening} - 1)) "${!opening}" $((${!opening} + 1)); do
        [ "$n" -ge 40 ] && [ "$n" -lt "$total" ] && cuts+=("$n")
      done
      # Half the points evenly over the bytes, half at even ratios from the 40th: most
      # requests and replies are small and come early, a picture's bytes are many.
      while read -r n; do cuts+=("$n"); done < <(awk -v total="$total" -v points="$points" 'BEGIN {
        half = int(points / 2)
        for (i = 0; i < half; i++) print int(40 + i * (total - 40) / half)
        for (i = 0; i < points - half; i++) print int(40 * (total / 40) ^ (i / (points - half)))
      }' | sort -nu)
      mapfile -t cuts < <(printf '%s\n' "${cuts[@]}" | sort -nu)
      for n in "${cuts[@]}"; do
        start_proxy "--$direction" "$n"
        start_program
        # The proxy cuts, or the program ends before it has sent or had that much.
        for _ in $(seq 500); do
          grep -q '^cut\|^closed' "$work/proxy" && break
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.01
        done
        if ! grep -q '^cut\|^closed' "$work/proxy" && kill -0 "$pid" 2>/dev/null; then
          # A start-up that went quiet before this byte: not a cut, not a trial.
          not_reached=$((not_reached + 1))
          kill "$pid"
          wait "$pid" 2>/dev/null || true
          pid=
        else
          # Server bytes cut at or past the opening's answer have opened the display; client
          # bytes cut once the answer had passed (the proxy saw it whole) were sent to an
          # open one.
          due="cannot open a display"
          if [ "$direction" = down ]; then
            [ "$n" -lt "$opening_down" ] || due="lost the display"
          else
            ! grep -q '^opened' "$work/proxy" || due="lost the display"
          fi
          judge "cut after $n bytes $direction ($(grep -m 1 '^cut\|^closed' "$work/proxy"))" "$due"
        fi
        kill "$proxy_pid" 2>/dev/null || true
        wait "$proxy_pid" 2>/dev/null || true
        proxy_pid=
      done
    done
    [ "$not_reached" -eq 0 ] || echo "$how: $not_reached cut points past a start-up that went quiet earlier"
    summary
    ;;

  *) fail "unknown way: $how" ;;
esac
