#!/usr/bin/env bash
# Builds the three programs again in another folder, configured as the given build folder is,
# and checks that they come out the same to the byte: no trace of the folder is left in them
# (debug information, file names in assertions, the build id computed over both).
#
#   reproducible_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/reproducible-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
other=$work/another-build-folder
cmake -S "$source_dir" -B "$other" -G "$(cache CMAKE_GENERATOR)" \
  -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" -DCMAKE_C_COMPILER="$(cache CMAKE_C_COMPILER)" \
  -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" -DBUILD_TESTING=OFF \
  -DDEMOS_DEBIAN_BUILD_FLAGS=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$other" -j4 --target strsort numsort twirly >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log" >&2; exit 1; }

failures=0
for program in strsort/strsort numsort/numsort twirly/app/twirly; do
  if ! cmp -s "$build/$program" "$other/$program"; then
    echo "reproducible_test: $program differs between $build and another folder:" >&2
    cmp "$build/$program" "$other/$program" | head -n 1 >&2 || true
    grep -aoF "$other" "$other/$program" | head -n 1 | sed 's/^/  it names /' >&2 || true
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "reproducible_test: strsort, numsort and twirly are the same from another build folder"
