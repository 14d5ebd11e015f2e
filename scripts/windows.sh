#!/usr/bin/env bash
# The Windows build: cross-compiles the programs with MinGW-w64, runs their tests under Wine
# and checks the release zip (build/windows/demos-*-win64.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows
cmake --preset windows
cmake --build --preset windows

# The build's own Wine prefix, made before any test runs, with a server of its own kept up
# meanwhile: the first program of a server starts Wine's services, which hold on to that
# program's standard error for minutes, so they are started here with theirs on a file.
export WINEPREFIX=$PWD/$build/wine/prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -p </dev/null >"$build/wine/wineserver.log" 2>&1
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
/usr/lib/wine/wine64 wineboot -i </dev/null >"$build/wine/wineboot.log" 2>&1
ctest --preset windows

# The release zip holds every program the build made, as Windows programs that need nothing
# but Windows itself: no DLL of the compiler's runtime beside them.
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/demos-*-win64.zip)
programs=(strsort.exe numsort.exe)
if grep -q '^DEMOS_WINDOWS_TWIRLY:BOOL=ON' "$build/CMakeCache.txt"; then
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
echo "$zip: ${programs[*]}"
