#!/usr/bin/env bash
# Builds the fuzz configuration and runs every fuzz_* target for SECONDS seconds (default 60),
# all at once; fails on the first finding. An input that takes longer than TIMEOUT seconds
# (default 2) is a finding too. fuzz-seeds/NAME/ holds a target's seeds, fuzz-seeds/NAME.dict
# its dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
timeout=${TIMEOUT:-2}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mapfile -t targets < <(find build/fuzz -type f -executable -name 'fuzz_*' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets" >&2; exit 1; }
pids=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz-seeds/$name" ] && seeds=("fuzz-seeds/$name")
  dict=()
  [ -f "fuzz-seeds/$name.dict" ] && dict=(-dict="fuzz-seeds/$name.dict")
  ( "$t" -max_total_time="$seconds" -timeout="$timeout" "${dict[@]}" -print_final_stats=0 \
      -artifact_prefix="build/fuzz/$name-" "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1 \
    && echo "fuzz: $name clean" \
    || { echo "fuzz: $name FAILED"; tail -n 40 "build/fuzz/$name.log"; exit 1; } ) &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
echo "fuzz: $((${#pids[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
