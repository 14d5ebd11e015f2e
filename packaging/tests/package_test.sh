#!/usr/bin/env bash
# Builds the Debian package from a configured and built build folder and checks it as a user
# and Debian's tools would: its files and control fields, stripped programs that run, the
# desktop entry, the AppStream metainfo, the manual pages and lintian.
#
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

fail() {
  echo "package_test: $*" >&2
  failures=$((failures + 1))
}
failures=0

for tool in cpack dpkg-deb dpkg-parsechangelog readelf desktop-file-validate appstreamcli \
  groff mandoc lintian /usr/bin/identify; do
  command -v "$tool" >/dev/null || { echo "package_test: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "package_test: cpack failed" >&2; exit 1; }
deb="$work/out/demos_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out" >&2; echo "package_test: no $deb" >&2; exit 1; }

# Every file the package holds, and nothing else.
expected_files="./usr/bin/numsort
./usr/bin/strsort
./usr/bin/twirly
./usr/share/applications/twirly.desktop
./usr/share/doc/demos/DejaVuSans-LICENSE.txt
./usr/share/doc/demos/changelog.gz
./usr/share/doc/demos/copyright
./usr/share/icons/hicolor/128x128/apps/twirly.png
./usr/share/icons/hicolor/16x16/apps/twirly.png
./usr/share/icons/hicolor/24x24/apps/twirly.png
./usr/share/icons/hicolor/256x256/apps/twirly.png
./usr/share/icons/hicolor/32x32/apps/twirly.png
./usr/share/icons/hicolor/48x48/apps/twirly.png
./usr/share/icons/hicolor/64x64/apps/twirly.png
./usr/share/icons/hicolor/scalable/apps/twirly.svg
./usr/share/man/man1/numsort.1.gz
./usr/share/man/man1/strsort.1.gz
./usr/share/man/man1/twirly.1.gz
./usr/share/metainfo/org.example.twirly.metainfo.xml"
actual_files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
[ "$actual_files" = "$expected_files" ] ||
  fail "files differ from the expected ones:
$(diff <(echo "$expected_files") <(echo "$actual_files") || true)"

# Control fields: from the project, and the dependencies found by dpkg-shlibdeps.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = demos ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = misc ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for library in libc6 libxcb1 libxcb-shm0 libxcb-xkb1 libxkbcommon-x11-0 libxcb-cursor0 \
  libxcb-randr0 libxkbcommon0 libfreetype6 libstdc++6; do
  grep -qxF "$library" <<<"$depends" || fail "Depends lacks $library: $(field Depends)"
done
for library in libsdl2-2.0-0 libx11-6; do
  ! grep -qxF "$library" <<<"$depends" || fail "Depends still has $library: $(field Depends)"
done
# The program carries its font: no font lookup, and no system font it would want.
asked=$(dpkg-deb --field "$deb" Depends Recommends)
for unwanted in libfontconfig1 fonts-dejavu-core; do
  ! grep -qw -- "$unwanted" <<<"$asked" || fail "the package asks for $unwanted: $asked"
done
[ -n "$(field Description | sed -n 2p)" ] || fail "no long description"

dpkg-deb -x "$deb" "$work/root"
root=$work/root

for program in strsort numsort twirly; do
  if readelf -S "$root/usr/bin/$program" | grep -Eq '\.(symtab|debug_info)'; then
    fail "$program is not stripped"
  fi
done
# Stripped, the programs still run: a sorter's dialogue, and twirly's answer to no display.
out=$(printf '4\n-2\n9\n\n' | "$root/usr/bin/numsort" | tr -d '\n')
[[ "$out" == *"1: -2"*"2: 4"*"3: 9"* ]] || fail "the packaged numsort did not sort: $out"
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR= "$@"; }
status=0
no_display "$root/usr/bin/twirly" 2>"$work/twirly.err" || status=$?
[ "$status" = 1 ] && [ -s "$work/twirly.err" ] ||
  fail "the packaged twirly without a display ended with $status and said: $(cat "$work/twirly.err")"

# Arguments are ignored, even the ones a packaged program is usually asked first.
for program in strsort numsort; do
  plain=$(printf '4\n-2\n\n' | "$root/usr/bin/$program" 2>&1; echo "status $?")
  asked=$(printf '4\n-2\n\n' | "$root/usr/bin/$program" --help --version -x 2>&1; echo "status $?")
  [ "$asked" = "$plain" ] || fail "$program answers its arguments: $asked"
done
status=0
no_display "$root/usr/bin/twirly" --help --version -x 2>"$work/twirly-asked.err" || status=$?
[ "$status" = 1 ] && cmp -s "$work/twirly.err" "$work/twirly-asked.err" ||
  fail "twirly answers its arguments: status $status, $(cat "$work/twirly-asked.err")"

# The icon sizes are what their folders say.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/twirly.png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  size=$(/usr/bin/identify -format '%wx%h' "$png")
  [ "$size" = "$folder" ] || fail "$png is $size"
done

desktop-file-validate "$root/usr/share/applications/twirly.desktop" >"$work/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
grep -qx 'Icon=twirly' "$root/usr/share/applications/twirly.desktop" || fail "no Icon=twirly"

# Offline: the build machines reach no network, and the screenshot's address is not checked.
metainfo=$root/usr/share/metainfo/org.example.twirly.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"

# twirly carries DejaVu Sans: its copyright and licence travel in the package's copyright.
for notice in "Bitstream, Inc." "Tavmjong Bah" "License: Expat"; do
  grep -qF "$notice" "$root/usr/share/doc/demos/copyright" || fail "the copyright lacks '$notice'"
done

changelog_version=$(gzip -dc "$root/usr/share/doc/demos/changelog.gz" |
  dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's newest version is $changelog_version, not $version"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .gz)
  gzip -dc "$page" >"$work/$name"
  grep -q "demos $version" "$work/$name" || fail "$name does not name demos $version"
  messages=$(groff -ww -man -z "$work/$name" 2>&1)
  [ -z "$messages" ] || fail "groff -ww $name: $messages"
  messages=$(mandoc -Tlint "$work/$name" 2>&1 || true)
  [ -z "$messages" ] || fail "mandoc -Tlint $name: $messages"
done

# Errors fail; warnings are shown. As root lintian says it would rather not be: not ours.
if ! lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(cat "$work/lintian.log")"
else
  grep -E '^[WI]: ' "$work/lintian.log" || true
fi

[ "$failures" -eq 0 ] || { echo "package_test: $failures check(s) failed" >&2; exit 1; }
echo "package_test: $(basename "$deb") passes"
