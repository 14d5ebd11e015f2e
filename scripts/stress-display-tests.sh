#!/usr/bin/env bash
# Runs the display tests of the default and the sanitizer build many times at once, beside a
# CPU load, and reports per test and build how many runs passed and failed. A run fails when
# its status is neither 0 nor the test's skip status, or when its output holds a sanitizer's
# report. Every run's output is kept in the output folder; the summary ends with the load
# averages seen meanwhile.
#
#   scripts/stress-display-tests.sh [--rounds N] [--jobs N] [--load N] [--tests REGEX]
#                                   [--builds "default asan"] [--no-browser] [--no-build]
#                                   [--out DIR]
#
#   --rounds N     runs of every test of every build (20)
#   --jobs N       runs at the same time (8)
#   --load N       busy loops beside them, one a core (as many as the machine has cores)
#   --tests REGEX  the ctest tests to run (the Wayland ones: twirly_wayland_)
#   --no-browser   leaves out the browser test (web/test/run.sh), whose references each build
#                  renders with its own twirly_reference
#   --no-build     runs what is built; otherwise each build (and the web build) is brought up
#                  to date first
#   --out DIR      where the runs' output goes (build/stress)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=20
jobs=8
load=$(nproc)
tests=twirly_wayland_
builds="default asan"
browser=yes
build=yes
out=build/stress
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --tests) tests=$2; shift 2 ;;
    --builds) builds=$2; shift 2 ;;
    --no-browser) browser=; shift ;;
    --no-build) build=; shift ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--rounds N] [--jobs N] [--load N] [--tests REGEX] [--builds LIST] [--no-browser] [--no-build] [--out DIR]" >&2
       exit 2 ;;
  esac
done

if [ -n "$build" ]; then
  for b in $builds; do
    cmake --preset "$b" >/dev/null
    cmake --build --preset "$b" -j8 >/dev/null
  done
  if [ -n "$browser" ]; then
    cmake --preset web >/dev/null
    cmake --build --preset web >/dev/null
    [ -d web/node_modules/playwright-core ] ||
      (cd web && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi

rm -rf "$out"
mkdir -p "$out/commands"
out=$(cd "$out" && pwd)

# Each run is one line of $out/runs: BUILD TEST; the test's command, timeout, skip status and
# folder are in $out/commands/BUILD.TEST.*.
names=()
for b in $builds; do
  [ -d "build/$b" ] || { echo "stress: build/$b is missing (cmake --preset $b)" >&2; exit 2; }
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    ctest --test-dir "build/$b" --show-only=json-v1 -R "^$name\$" |
      jq -j '.tests[0].command[] | ., "\u0000"' >"$out/commands/$b.$name.command"
    ctest --test-dir "build/$b" --show-only=json-v1 -R "^$name\$" | jq -r '.tests[0].properties
      | (map(select(.name == "TIMEOUT") | .value) | first // 1500),
        (map(select(.name == "SKIP_RETURN_CODE") | .value) | first // -1),
        (map(select(.name == "WORKING_DIRECTORY") | .value) | first // ".")' \
      >"$out/commands/$b.$name.properties"
    names+=("$b $name")
  done < <(ctest --test-dir "build/$b" --show-only=json-v1 -R "$tests" | jq -r '.tests[].name')
  if [ -n "$browser" ]; then
    printf '%s\0' bash "$PWD/web/test/run.sh" --no-build --reference-build "$b" \
      --out "@OUT@" >"$out/commands/$b.browser.command"
    printf '%s\n' 600 -1 "$PWD" >"$out/commands/$b.browser.properties"
    names+=("$b browser")
  fi
done
[ ${#names[@]} -gt 0 ] || { echo "stress: no test matches $tests" >&2; exit 2; }

# run BUILD TEST ROUND: one run; its outcome in $out/results.
run() {
  local b=$1 name=$2 round=$3 cmd timeout skip dir log status=0 started outcome
  mapfile -d '' cmd <"$out/commands/$b.$name.command"
  { read -r timeout; read -r skip; read -r dir; } <"$out/commands/$b.$name.properties"
  log=$out/$b/$name/$round.log
  mkdir -p "$out/$b/$name/$round.pictures"
  cmd=("${cmd[@]//@OUT@/$out/$b/$name/$round.web}")
  started=$(date +%s.%N)
  (cd "$dir" && TWIRLY_TEST_PICTURES="$out/$b/$name/$round.pictures" \
    timeout --kill-after=10 "$timeout" "${cmd[@]}") >"$log" 2>&1 </dev/null || status=$?
  if grep -q -E 'Sanitizer|runtime error:' "$log"; then
    outcome=fail
    echo "sanitizer report" >>"$log"
  elif [ "$status" -eq 0 ]; then
    outcome=pass
  elif [ "$status" -eq "$skip" ]; then
    outcome=skip
  else
    outcome=fail
  fi
  [ "$outcome" != pass ] || rm -rf "$out/$b/$name/$round.pictures" "$out/$b/$name/$round.web"
  echo "$b $name $round $outcome $status $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')" \
    >>"$out/results"
  [ "$outcome" != fail ] || echo "FAIL $b $name round $round (status $status): $log"
}

busy=()
sampler=
finish() {
  local p
  for p in "${busy[@]}" $sampler; do kill "$p" 2>/dev/null || true; done
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$load"); do
  (while :; do :; done) &
  busy+=($!)
done
(while :; do cut -d ' ' -f 1 /proc/loadavg >>"$out/load"; sleep 10; done) &
sampler=$!

echo "stress: ${#names[@]} tests x $rounds rounds, $jobs at a time, $load busy loops on $(nproc) cores; output in $out"
: >"$out/results"
running=0
for round in $(seq "$rounds"); do
  for entry in "${names[@]}"; do
    read -r b name <<<"$entry"
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    run "$b" "$name" "$round" &
    running=$((running + 1))
  done
done
while [ "$running" -gt 0 ]; do
  wait -n || true
  running=$((running - 1))
done
finish
busy=()
sampler=

echo
printf '%-8s %-36s %6s %6s %6s %8s %8s\n' build test passed failed skipped median-s max-s
sort -k1,1 -k2,2 "$out/results" | awk '
  { key = $1 " " $2; n[key]++; if ($4 == "pass") p[key]++; else if ($4 == "fail") f[key]++;
    else s[key]++; t[key, n[key]] = $6 }
  END {
    for (key in n) {
      m = n[key]
      for (i = 1; i <= m; i++) v[i] = t[key, i]
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
      split(key, k, " ")
      printf "%-8s %-36s %6d %6d %6d %8.1f %8.1f\n", k[1], k[2], p[key], f[key], s[key], v[int((m + 1) / 2)], v[m]
    }
  }' | sort
failures=$(awk '$4 == "fail"' "$out/results" | wc -l)
awk -v cores="$(nproc)" '{ sum += $1; if ($1 > max) max = $1; if (min == "" || $1 < min) min = $1; n++ }
  END { if (n) printf "load average (1 min, every 10 s, %d samples): min %.1f, mean %.1f, max %.1f on %d cores\n", n, min, sum / n, max, cores }' \
  "$out/load"
echo "$(wc -l <"$out/results") runs, $failures failed"
[ "$failures" -eq 0 ]
