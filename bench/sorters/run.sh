#!/usr/bin/env bash
# Times strsort and numsort on 4,000,000-line inputs against their floor, and reports medians,
# ratios, peak RSS, heap allocations and linearity. Inputs: text lines (strsort), numbers in
# cycles of 1 to 25 (numsort), a plain list of short numbers and a plain list of signed numbers
# from -40000 to 40000, many of them wrapping (both programs).
#
# The floor is what any program that reads this input and writes this output must spend on the
# two: `cat input >/dev/null` (the input read into user space, as the program reads it) and
# `dd if=expected of=copy bs=64k` (the program's own output bytes written, in 64 KiB blocks as
# the program writes them, into a new file beside the program's output), timed together as one
# measurement. The input is not written anywhere, since the program does not write it. The one
# cost the floor has that the program has not is reading the expected bytes back from memory.
#
# Rounds are interleaved: each round runs every program on every input once, the program and
# its floor moments apart and in turn first, so that a change of load falls on both. The ratio
# of a run is taken within its round; the figure reported is the median over the rounds.
# Goals: strsort at most 1.5 times its floor on every input, numsort at most 2.5 times; the
# script exits with status 1 when any goal is missed, 0 otherwise.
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
declare -A goal=([strsort]=1.5 [numsort]=2.5)
runs=(strsort:text strsort:short strsort:signed numsort:numbers numsort:short numsort:signed)

for kind in text numbers short signed; do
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
# The floor of a run: its input read, its expected output copied into a new file.
floor_of() {
  local input=$1 expected=$2 copy=$3
  rm -f "$copy"
  sync -f "$(dirname "$copy")"
  local start=$EPOCHREALTIME
  cat "$input" >/dev/null
  dd if="$expected" of="$copy" bs=64k status=none
  local end=$EPOCHREALTIME
  echo $(((${end/./} - ${start/./})))
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

# The expected output of every run, made once before the rounds; it also brings the inputs and
# the programs into memory.
for run in "${runs[@]}"; do
  name=${run%%:*} kind=${run#*:}
  "${program[$name]}" <"$out/$kind.in" >"$results/$name-$kind.expected.out"
done

declare -A prog_full=() floor_full=() prog_tenth=() ratios=() linears=()
for ((r = 0; r < rounds; r++)); do
  for run in "${runs[@]}"; do
    name=${run%%:*} kind=${run#*:}
    prog=${program[$name]}
    expected=$results/$name-$kind.expected.out
    if ((r % 2 == 0)); then
      p=$(elapsed "$out/$kind.in" "$results/$name.out" "$prog")
      f=$(floor_of "$out/$kind.in" "$expected" "$results/copy.out")
    else
      f=$(floor_of "$out/$kind.in" "$expected" "$results/copy.out")
      p=$(elapsed "$out/$kind.in" "$results/$name.out" "$prog")
    fi
    cmp -s "$results/$name.out" "$expected" || {
      echo "$name on $kind: the output of round $r differs from the first run's" >&2
      exit 2
    }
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
    prog_full[$run]+=" $p" floor_full[$run]+=" $f" prog_tenth[$run]+=" ${tenths[*]}"
    ratios[$run]+=" $(awk -v p="$p" -v f="$f" 'BEGIN { printf "%.3f", p / f }')"
    linears[$run]+=" $(awk -v t="$t" -v p="$p" -v s="$s" 'BEGIN { printf "%.3f", 10 * (t - s) / (p - s) }')"
  done
done

status=0
for run in "${runs[@]}"; do
  name=${run%%:*} kind=${run#*:}
  prog=${program[$name]}
  # shellcheck disable=SC2086 # the lists are words
  {
    p=$(median ${prog_full[$run]})
    f=$(median ${floor_full[$run]})
    t=$(median ${prog_tenth[$run]})
    ratio=$(median ${ratios[$run]})
    linear=$(median ${linears[$run]})
  }
  rss=$( { /usr/bin/time -f '%M' "$prog" <"$out/$kind.in" >/dev/null; } 2>&1)
  allocs=$(valgrind "$prog" <"$out/$kind-small.in" 2>&1 >/dev/null |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p')
  echo "$name on $kind: $(wc -l <"$out/$kind.in") lines, $(wc -c <"$out/$kind.in") bytes in, $(wc -c <"$results/$name-$kind.expected.out") bytes out, $rounds rounds, output to $results"
  echo "  median: $name $(ms "$p") ms, floor $(ms "$f") ms; median ratio of a round $ratio (goal <= ${goal[$name]})"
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
