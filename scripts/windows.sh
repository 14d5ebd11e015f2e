#!/usr/bin/env bash
# The Windows build: cross-compiles the programs with MinGW-w64, runs their tests under Wine
# and checks the release zip (build/windows/demos-*-win64.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows
cmake --preset windows
cmake --build --preset windows

# The build's own Wine prefix and a server of its own for the tests, ended with the script:
# wine/run.sh makes them when they are not there, and here they are made before any test runs.
wine=$build/wine/run.sh
export WINEPREFIX=$PWD/$build/wine/prefix
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows

# The release zip holds every program the build made, as Windows programs that need nothing
# but Windows itself: no DLL of the compiler's runtime beside them.
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/demos-*-win64.zip)
programs=(strsort.exe numsort.exe)
if [ -f "$build/twirly/app/twirly.exe" ]; then
  programs+=(twirly.exe)
fi
listing=$(unzip -Z1 "$zip")
for program in "${programs[@]}"; do
  entry=$(grep -E "(^|/)$program\$" <<<"$listing") || {
    echo "$zip: no $program in it" >&2
    exit 1
  }
  magic=$(unzip -p "$zip" "$entry" | head -c 2 || true)
  [ "$magic" = MZ ] || {
    echo "$zip: $program is not a Windows program" >&2
    exit 1
  }
  unzip -p "$zip" "$entry" >"$build/wine/check.exe"
  if x86_64-w64-mingw32-objdump -p "$build/wine/check.exe" |
     grep -iE 'DLL Name: *(libstdc|libgcc|libwinpthread)'; then
    echo "$zip: $program needs the DLLs above" >&2
    exit 1
  fi
done
rm -f "$build/wine/check.exe"
texts=(LICENSE.txt README.txt)
[ "${#programs[@]}" -lt 3 ] || texts+=(DejaVuSans-LICENSE.txt)
for text in "${texts[@]}"; do
  grep -qE "(^|/)$text\$" <<<"$listing" || {
    echo "$zip: no $text in it" >&2
    exit 1
  }
done
echo "$zip: ${programs[*]} ${texts[*]}"
