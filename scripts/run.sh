#!/usr/bin/env bash
# Installs what building and running twirly needs, builds twirly alone and starts it.
# A first configure leaves the tests out, which need more packages (scripts/test.sh brings
# them and turns the tests on); a build folder configured before keeps its choice.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh twirly
tests=()
[ -f build/default/CMakeCache.txt ] || tests=(-DBUILD_TESTING=OFF)
cmake --preset default "${tests[@]}" >/dev/null
cmake --build --preset default --target twirly
exec build/default/twirly/app/twirly "$@"
