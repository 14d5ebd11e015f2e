#!/usr/bin/env bash
# Times strsort and numsort on 4,000,000-line inputs against `cat input > file`, interleaved in
# the same run, and reports medians, ratios, peak RSS, heap allocations and linearity. Each
# program runs on its own kind of input (text lines, numbers in cycles of 1 to 25) and both on a
# plain list of short numbers. For each run it also times copying the program's output with
# read and write (dd): the least that any program writing those bytes takes.
#   bench/sorters/run.sh [ROUNDS]    (default 7)
# BUILD names the build directory (default build/default). The inputs are kept in bench/out/;
# the outputs go to OUTPUT_DIR, by default /dev/shm when there is one: on a disk file system the
# write-back of earlier runs' output falls at random into later runs and blurs the medians.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-7}
build=${BUILD:-build/default}
lines=4000000
out=bench/out/sorters
mkdir -p "$out"
if [ -z "${OUTPUT_DIR:-}" ]; then
  OUTPUT_DIR=$out
  [ -d /dev/shm ] && [ -w /dev/shm ] && OUTPUT_DIR=/dev/shm/sorters-bench.$$
fi
results=$OUTPUT_DIR
mkdir -p "$results"
trap 'rm -f "$results"/*.out; [ "$results" = "$out" ] || rmdir "$results"' EXIT

cmake --build "$build" --target strsort numsort sorters_make_input >/dev/null
make_input=$build/bench/sorters/sorters_make_input
declare -A program=([strsort]=$build/strsort/strsort [numsort]=$build/numsort/numsort)
declare -A goal=([strsort]=5 [numsort]=20)
runs=(strsort:text numsort:numbers numsort:short strsort:short)

for kind in text numbers short; do
  [ -s "$out/$kind.in" ] || "$make_input" "$kind" "$lines" >"$out/$kind.in"
  [ -s "$out/$kind-tenth.in" ] || "$make_input" "$kind" $((lines / 10)) >"$out/$kind-tenth.in"
  head -n 2000 "$out/$kind.in" >"$out/$kind-small.in"
done

# Microseconds that one command takes, with standard input and output given. The output file is
# new each time: overwriting a large file would add the cost of freeing its pages.
elapsed() {
  local input=$1 output=$2
  shift 2
  rm -f "$output"
  sync -f "$(dirname "$output")"
  local start=$EPOCHREALTIME
  "$@" <"$input" >"$output"
  local end=$EPOCHREALTIME
  echo $(((${end/./} - ${start/./})))
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

status=0
for run in "${runs[@]}"; do
  name=${run%%:*} kind=${run#*:}
  prog=${program[$name]}
  declare -a cat_full=() prog_full=() prog_tenth=() ratios=() linears=() floors=()
  for ((r = 0; r < rounds; r++)); do
    c=$(elapsed /dev/null "$results/cat.out" cat "$out/$kind.in")
    p=$(elapsed "$out/$kind.in" "$results/$name.out" "$prog")
    f=$(elapsed "$results/$name.out" "$results/copy.out" dd bs=64k status=none)
    # The short runs are the ones that load and other programs disturb most; they take three
    # samples a round.
    tenths=()
    for ((k = 0; k < 3; k++)); do
      tenths+=("$(elapsed "$out/$kind-tenth.in" "$results/$name-tenth.out" "$prog")")
    done
    t=$(median "${tenths[@]}")
    # What a run costs whatever its input (starting the process, opening the files) is no part of
    # how the work grows with the input, and at a tenth of the lines it is no longer small; it is
    # taken out of both sides, measured as a run on the empty input.
    starts=()
    for ((k = 0; k < 3; k++)); do
      starts+=("$(elapsed /dev/null "$results/$name-empty.out" "$prog")")
    done
    s=$(median "${starts[@]}")
    cat_full+=("$c") prog_full+=("$p") prog_tenth+=("${tenths[@]}")
    # Ratios within a round compare runs made moments apart, under the same load.
    ratios+=("$(awk -v p="$p" -v c="$c" 'BEGIN { printf "%.3f", p / c }')")
    floors+=("$(awk -v f="$f" -v c="$c" 'BEGIN { printf "%.3f", f / c }')")
    linears+=("$(awk -v t="$t" -v p="$p" -v s="$s" 'BEGIN { printf "%.3f", 10 * (t - s) / (p - s) }')")
  done
  c=$(median "${cat_full[@]}")
  p=$(median "${prog_full[@]}")
  t=$(median "${prog_tenth[@]}")
  ratio=$(median "${ratios[@]}")
  floor=$(median "${floors[@]}")
  linear=$(median "${linears[@]}")
  rss=$( { /usr/bin/time -f '%M' "$prog" <"$out/$kind.in" >/dev/null; } 2>&1)
  allocs=$(valgrind "$prog" <"$out/$kind-small.in" 2>&1 >/dev/null |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p')
  echo "$name on $kind: $(wc -l <"$out/$kind.in") lines, $(wc -c <"$out/$kind.in") bytes in, $(wc -c <"$results/$name.out") bytes out, $rounds rounds, output to $results"
  echo "  median: $name $(ms "$p") ms, cat $(ms "$c") ms; median ratio of a round $ratio (goal <= ${goal[$name]})"
  echo "  copying the output with dd: median ratio to cat $floor"
  echo "  tenth of the lines: median $(ms "$t") ms; median of 10 x tenth / full in a round, each less a run on empty input, $linear (goal 0.85..1.15)"
  echo "  peak RSS $rss KiB (goal <= 1536), heap allocations $allocs (goal 0)"
  awk -v r="$ratio" -v g="${goal[$name]}" -v l="$linear" -v m="$rss" -v a="${allocs//,/}" \
    'BEGIN { exit !(r <= g && l >= 0.85 && l <= 1.15 && m <= 1536 && a == 0) }' ||
    { echo "  GOAL MISSED"; status=1; }
done

# One line of 1 GiB through a pipe: the memory stays that of a short line.
rss=$( { "$make_input" long $((1 << 30)) | /usr/bin/time -f '%M' "${program[strsort]}" >/dev/null; } 2>&1)
echo "strsort on one 1 GiB line: peak RSS $rss KiB"
exit $status
