#!/usr/bin/env bash
# Times pmrc --list on scripts of about 1 MB and of 16 MiB, the most a compilation reads, in
# the shapes that cost it most (make_scripts.cpp), each the median of ROUNDS runs, with its
# peak RSS. The goals, at every size: under a second for each, and a peak RSS of at most ten
# times the script beyond the program's own (a run on an empty script); exit 1 when one is
# missed.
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
"$build/bench/pmrc/pmrc_make_scripts" "$out/16MiB" 16777216
: >"$out/empty.rc"
/usr/bin/time -o "$out/rss" -f '%M' "$pmrc" --list "$out/empty.rc" >/dev/null
base_rss=$(tail -n 1 "$out/rss")
echo "peak RSS on an empty script: $base_rss KiB"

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
    bytes=$(wc -c <"$script")
    printf '  %-32s %8d bytes %8.1f ms %8s KiB  %s\n' "$(basename "$script" .rc)" "$bytes" \
      "$(awk -v us="$t" 'BEGIN { print us / 1000 }')" "$rss" "${first:-ok}"
    if [ "$t" -ge 1000000 ]; then
      echo "  GOAL MISSED: over a second"
      status=1
    fi
    if [ $(((rss - base_rss) * 1024)) -gt $((10 * bytes)) ]; then
      echo "  GOAL MISSED: more than ten times the script in memory"
      status=1
    fi
  done
done
exit $status
