#!/usr/bin/env bash
# Times pmrc --list on scripts of about 1 MB in the shapes that cost it most (make_scripts.cpp),
# each the median of ROUNDS runs, with its peak RSS; the goal is under a second for each, and
# then the same shapes at 16 MiB, the most a compilation reads, for the record.
#   bench/pmrc/run.sh [ROUNDS]    (default 5)
# BUILD names the build directory (default build/default). The scripts are kept in bench/out/pmrc.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
build=${BUILD:-build/default}
out=bench/out/pmrc
cmake --build "$build" --target pmrc pmrc_make_scripts >/dev/null
pmrc=$build/bin/pmrc
mkdir -p "$out/1MB" "$out/16MiB"
"$build/bench/pmrc/pmrc_make_scripts" "$out/1MB" 1000000
"$build/bench/pmrc/pmrc_make_scripts" "$out/16MiB" 16000000

elapsed() {
  local start=$EPOCHREALTIME
  "$pmrc" --list "$1" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo $(((${end/./} - ${start/./})))
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

status=0
for size in 1MB 16MiB; do
  echo "pmrc --list, scripts of $size, median of $rounds runs:"
  for script in "$out/$size"/*.rc; do
    times=()
    for ((r = 0; r < rounds; r++)); do times+=("$(elapsed "$script")"); done
    t=$(median "${times[@]}")
    /usr/bin/time -o "$out/rss" -f '%M' "$pmrc" --list "$script" >/dev/null 2>&1 || true
    rss=$(tail -n 1 "$out/rss")
    first=$("$pmrc" --list "$script" 2>&1 >/dev/null | head -c 100 | head -n 1 || true)
    printf '  %-32s %8d bytes %8.1f ms %8s KiB  %s\n' "$(basename "$script" .rc)" \
      "$(wc -c <"$script")" "$(awk -v us="$t" 'BEGIN { print us / 1000 }')" "$rss" "${first:-ok}"
    if [ "$size" = 1MB ] && [ "$t" -ge 1000000 ]; then
      echo "  GOAL MISSED: over a second"
      status=1
    fi
  done
done
exit $status
