#!/usr/bin/env bash
# Builds the two Debian packages (twirly, and the sorters) from a configured and built build
# folder and checks them as a user and Debian's tools would: their files and control fields,
# programs stripped as dh_strip strips them and hardened as Debian builds them, that run, the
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
  groff mandoc lintian hardening-check /usr/bin/identify; do
  command -v "$tool" >/dev/null || { echo "package_test: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "package_test: cpack failed" >&2; exit 1; }
sorters=demos-sorters
arch=$(dpkg --print-architecture)
deb="$work/out/twirly_${version}_$arch.deb"
sorters_deb="$work/out/${sorters}_${version}_$arch.deb"
for package in "$deb" "$sorters_deb"; do
  [ -f "$package" ] || { ls "$work/out" >&2; echo "package_test: no $package" >&2; exit 1; }
done
[ "$(ls "$work/out"/*.deb | wc -l)" = 2 ] || fail "more packages than two: $(ls "$work/out")"

# Every file each package holds, and nothing else.
files_of() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | LC_ALL=C sort; }
expected_sorters_files="./usr/bin/numsort
./usr/bin/strsort
./usr/share/doc/$sorters/changelog.gz
./usr/share/doc/$sorters/copyright
./usr/share/lintian/overrides/$sorters
./usr/share/man/man1/numsort.1.gz
./usr/share/man/man1/strsort.1.gz"
actual_files=$(files_of "$sorters_deb")
[ "$actual_files" = "$expected_sorters_files" ] ||
  fail "the sorters' files differ from the expected ones:
$(diff <(echo "$expected_sorters_files") <(echo "$actual_files") || true)"
expected_files="./usr/bin/twirly
./usr/share/applications/twirly.desktop
./usr/share/doc/twirly/DejaVuSans-LICENSE.txt
./usr/share/doc/twirly/changelog.gz
./usr/share/doc/twirly/copyright
./usr/share/icons/hicolor/128x128/apps/twirly.png
./usr/share/icons/hicolor/16x16/apps/twirly.png
./usr/share/icons/hicolor/24x24/apps/twirly.png
./usr/share/icons/hicolor/256x256/apps/twirly.png
./usr/share/icons/hicolor/32x32/apps/twirly.png
./usr/share/icons/hicolor/48x48/apps/twirly.png
./usr/share/icons/hicolor/64x64/apps/twirly.png
./usr/share/icons/hicolor/scalable/apps/twirly.svg
./usr/share/man/man1/twirly.1.gz
./usr/share/metainfo/org.example.twirly.metainfo.xml"
actual_files=$(files_of "$deb")
[ "$actual_files" = "$expected_files" ] ||
  fail "twirly's files differ from the expected ones:
$(diff <(echo "$expected_files") <(echo "$actual_files") || true)"

# Control fields: from the project, and the dependencies found by dpkg-shlibdeps.
for package in "$deb:twirly:x11" "$sorters_deb:$sorters:utils"; do
  IFS=: read -r file name section <<<"$package"
  control() { dpkg-deb --field "$file" "$1"; }
  [ "$(control Package)" = "$name" ] || fail "Package is '$(control Package)', not $name"
  [ "$(control Source)" = demos ] || fail "$name: Source is '$(control Source)'"
  [ "$(control Version)" = "$version" ] || fail "$name: Version is '$(control Version)'"
  [ "$(control Section)" = "$section" ] || fail "$name: Section is '$(control Section)'"
  [[ "$(control Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] ||
    fail "$name: Maintainer '$(control Maintainer)' is not 'Name <address>'"
  [ -n "$(control Description | sed -n 2p)" ] || fail "$name: no long description"
done
# The sorters need the C library and nothing else.
[[ "$(dpkg-deb --field "$sorters_deb" Depends)" =~ ^libc6(\ \(\>=\ [0-9.]+\))?$ ]] ||
  fail "the sorters depend on $(dpkg-deb --field "$sorters_deb" Depends)"
field() { dpkg-deb --field "$deb" "$1"; }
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

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$sorters_deb" "$work/root"
root=$work/root

# Stripped as dh_strip strips a program: no symbols, no debug information, no .comment nor
# .note section; the build id and the other notes stay.
for program in strsort numsort twirly; do
  sections=$(readelf -S -W "$root/usr/bin/$program" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p')
  for unwanted in .symtab .debug_info .comment .note; do
    ! grep -qxF -- "$unwanted" <<<"$sections" || fail "$program keeps its $unwanted section"
  done
  grep -qxF .note.gnu.build-id <<<"$sections" || fail "$program has lost its build id"
done
# Hardened as Debian builds a package: position-independent, stack protector, read-only
# relocations bound at start-up, fortified functions where a call can be checked. Debian 12
# builds nothing for control-flow protection (its start-up objects carry no IBT/SHSTK note:
# its own programs lack it too), and the sorters' calls are bounded at compile time (their
# lintian override says why).
hardening-check --nocfprotection "$root/usr/bin/twirly" >"$work/hardening.log" 2>&1 ||
  fail "hardening-check twirly: $(cat "$work/hardening.log")"
hardening-check --nocfprotection --nofortify "$root/usr/bin/strsort" "$root/usr/bin/numsort" \
  >"$work/hardening.log" 2>&1 || fail "hardening-check on the sorters: $(cat "$work/hardening.log")"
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
  grep -qF "$notice" "$root/usr/share/doc/twirly/copyright" || fail "the copyright lacks '$notice'"
done

# Each Files pattern of the copyright names files of the source tree (DEP-5: '*' and '?'
# match across folders too, which no pattern here needs).
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
while read -r pattern; do
  compgen -G "$source_dir/$pattern" >/dev/null || fail "the copyright's Files: $pattern matches nothing"
done < <(sed -n 's/^Files: *//p' "$source_dir/packaging/copyright" | tr ' ' '\n' | grep -vx '\*')
cmp -s "$root/usr/share/doc/twirly/copyright" "$root/usr/share/doc/$sorters/copyright" ||
  fail "the two packages' copyright files differ"

for package in twirly "$sorters"; do
  changelog_version=$(gzip -dc "$root/usr/share/doc/$package/changelog.gz" |
    dpkg-parsechangelog -l - -S Version)
  [ "$changelog_version" = "$version" ] ||
    fail "$package: the changelog's newest version is $changelog_version, not $version"
done

for page in "$root"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .gz)
  gzip -dc "$page" >"$work/$name"
  grep -q "demos $version" "$work/$name" || fail "$name does not name demos $version"
  messages=$(groff -ww -man -z "$work/$name" 2>&1)
  [ -z "$messages" ] || fail "groff -ww $name: $messages"
  messages=$(mandoc -Tlint "$work/$name" 2>&1 || true)
  [ -z "$messages" ] || fail "mandoc -Tlint $name: $messages"
done

# Any tag fails, down to the pedantic ones, but for those an override justifies. As root
# lintian says it would rather not be: not a tag.
lintian --pedantic --display-info "$deb" "$sorters_deb" 2>&1 |
  grep -v '^running with root privileges' >"$work/lintian.log" || true
[ ! -s "$work/lintian.log" ] || fail "lintian: $(cat "$work/lintian.log")"

[ "$failures" -eq 0 ] || { echo "package_test: $failures check(s) failed" >&2; exit 1; }
echo "package_test: $(basename "$deb") and $(basename "$sorters_deb") pass"
