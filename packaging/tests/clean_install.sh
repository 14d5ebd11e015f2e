#!/usr/bin/env bash
# Installs the Debian packages with apt-get on a fresh Debian 12 (tests/debian_root/lib.sh),
# runs what they installed there, then purges them and their dependencies and checks that the
# system is as it was: no file of theirs, nor any they made, left behind.
# Needs root and debootstrap; takes a few minutes, most of them downloading.
#
#   clean_install.sh TWIRLY.deb SORTERS.deb
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: clean_install.sh TWIRLY.deb SORTERS.deb" >&2; exit 2; }
twirly_deb=$(realpath "$1")
sorters_deb=$(realpath "$2")
cd "$(dirname "$0")/../.."
source tests/debian_root/lib.sh
debian_root_make
root=$debian_root
cp "$twirly_deb" "$sorters_deb" "$root/tmp/"
log=$root/tmp/clean_install
packages=("$(dpkg-deb --field "$twirly_deb" Package)" "$(dpkg-deb --field "$sorters_deb" Package)")

# Every file and folder outside apt's and dpkg's own records, caches and logs, the run-time
# folder and the backups the shadow tools keep when a dependency adds a system user.
system_files() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
    -o -path ./run -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache/apt \
    -o -path ./var/cache/debconf -o -path ./var/log -o -regex '\./etc/g?shadow-' \
    -o -regex '\./etc/\(passwd\|group\|subuid\|subgid\)-' \) -prune -o -print | LC_ALL=C sort)
}
newly_installed() { sed -n 's/^[0-9]* upgraded, \([0-9]*\) newly installed.*/\1/p' "$1"; }
in_root apt-get -q update >/dev/null
system_files >"$log.before"

# The sorters alone first: they must bring nothing but themselves.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$sorters_deb")" \
  >"$log.apt" 2>&1 || { tail -30 "$log.apt" >&2; exit 1; }
newly=$(newly_installed "$log.apt")
failed=0
echo "clean_install: the sorters brought $newly package(s)"
[ "$newly" = 1 ] || { echo "clean_install: the sorters brought more than themselves" >&2; failed=1; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$twirly_deb")" \
  >"$log.apt" 2>&1 || { tail -30 "$log.apt" >&2; exit 1; }
echo "clean_install: twirly brought $(newly_installed "$log.apt") packages" \
  "($(sed -n 's/^After this operation, \(.*\) of additional.*/\1/p' "$log.apt"))"

for program in strsort numsort twirly; do
  missing=$(in_root ldd "/usr/bin/$program" | grep 'not found' || true)
  [ -z "$missing" ] || { echo "clean_install: $program lacks $missing" >&2; failed=1; }
done
out=$(printf 'pear\nApple\n\n' | in_root strsort | tr -d '\n')
[[ "$out" == *"1: Apple"*"2: pear"* ]] || { echo "clean_install: strsort: $out" >&2; failed=1; }
out=$(printf '4\n-2\n\n' | in_root numsort | tr -d '\n')
[[ "$out" == *"1: -2"*"2: 4"* ]] || { echo "clean_install: numsort: $out" >&2; failed=1; }
# No display in the clean system: twirly must start, say so and end with status 1.
status=0
in_root twirly 2>"$log.twirly" || status=$?
if [ "$status" != 1 ] || ! grep -q . "$log.twirly"; then
  echo "clean_install: twirly ended with $status: $(cat "$log.twirly")" >&2
  failed=1
fi
for page in twirly strsort numsort; do
  in_root test -f "/usr/share/man/man1/$page.1.gz" ||
    { echo "clean_install: no manual page for $page" >&2; failed=1; }
done

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove "${packages[@]}" \
  >"$log.apt" 2>&1 || { tail -30 "$log.apt" >&2; exit 1; }
for package in "${packages[@]}"; do
  state=$(in_root dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [ -z "$state" ] || [ "$state" = "un " ] ||
    { echo "clean_install: after the purge $package is '$state'" >&2; failed=1; }
done
system_files >"$log.after"
if ! cmp -s "$log.before" "$log.after"; then
  echo "clean_install: the purge left the system changed:" >&2
  diff "$log.before" "$log.after" >&2 || true
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "clean_install: $(basename "$twirly_deb") and $(basename "$sorters_deb") install on a" \
  "fresh Debian 12, run, and purge to nothing"
