# Helpers for the tests that run the Windows build's program under Wine on the display
# tests/xvfb/run.sh provides; source it after tests/xvfb/lib.sh.
#
#   wine_setup EXE PREFIX DPI   skip (77) without the program or Wine; make the test's own
#                               prefix on its first run, start its server for the test's
#                               length (wine_finish ends it) and set the desktop's density
#   wine_start EXE STDERR       run the program in the background; its pid in $wine_pid
#   wine_window TITLE           id of its shown window so named (waits up to 30 s)
#   wine_finish                 end the program and every Wine process of the prefix

wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
wine_pid=

# Wine's processes wait for the server's answers by reading its pipe: that is their wait too.
xvfb_in_wait() { # PID
  local call
  read -r call _ <"/proc/$1/syscall" 2>/dev/null || return 1
  case $call in
    0 | 7 | 23 | 232 | 270 | 271 | 281 | 441) return 0 ;;
    *) return 1 ;;
  esac
}

wine_setup() { # EXE PREFIX DPI
  if [ ! -f "$1" ]; then
    echo "wine: $1 is not built (cmake --preset windows && cmake --build --preset windows); skipping" >&2
    exit 77
  fi
  [ -x "$wine64" ] && [ -x "$wineserver" ] ||
    { echo "wine: wine64 is not installed; skipping" >&2; exit 77; }
  export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/wine-setup.XXXXXX")
  # The server stays for the whole test, so that each program started here finds it running.
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  if [ ! -f "$WINEPREFIX/system.reg" ] && ! "$wine64" wineboot -i >"$log" 2>&1; then
    display_fail "the Wine prefix could not be made: $(cat "$log")"
  fi
  "$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$3" /f \
    >"$log" 2>&1 || display_fail "LogPixels could not be set: $(cat "$log")"
  rm -f "$log"
}

wine_start() { # EXE STDERR
  "$wine64" "$1" 2>"$2" &
  wine_pid=$!
}

wine_window() { # TITLE
  local id
  id=$(timeout "$display_timeout" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null |
    head -n 1) || true
  [ -n "$id" ] || display_fail "the program showed no window named /$1/ within $display_timeout s"
  echo "$id"
}

wine_finish() {
  [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null || true
  # Wine's desktop process holds this display, which ends with the test.
  [ -z "${WINEPREFIX:-}" ] || "$wineserver" -k 2>/dev/null || true
}
