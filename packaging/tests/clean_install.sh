#!/usr/bin/env bash
# Installs the Debian package with apt-get on a clean Debian 12 (a minimal system made by
# debootstrap, from the mirror this machine's apt uses) and runs what it installed there.
# Needs root and debootstrap; takes a few minutes, most of them downloading.
#
#   clean_install.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || { echo "clean_install: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "clean_install: needs debootstrap" >&2; exit 1; }

# The first Debian mirror of this machine's sources, in either format.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v security | head -n 1 || true)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' \
  /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1 || true)
[ -n "$mirror" ] || { echo "clean_install: no Debian mirror in the apt sources" >&2; exit 1; }

root=$(mktemp -d "${TMPDIR:-/tmp}/clean-debian.XXXXXX")
# Readable by apt's own unprivileged user, who downloads inside it.
chmod 755 "$root"
mounted=
finish() {
  [ -n "$mounted" ] && umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap finish EXIT

debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log" >&2; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc" && mounted=1
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
in_root apt-get -q update >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" \
  >"$root/apt.log" 2>&1 || { tail -30 "$root/apt.log" >&2; exit 1; }

failed=0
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
in_root twirly 2>"$root/twirly.err" || status=$?
if [ "$status" != 1 ] || ! grep -q . "$root/twirly.err"; then
  echo "clean_install: twirly ended with $status: $(cat "$root/twirly.err")" >&2
  failed=1
fi
in_root man -w twirly >/dev/null 2>&1 || in_root test -f /usr/share/man/man1/twirly.1.gz ||
  { echo "clean_install: no manual page for twirly" >&2; failed=1; }
[ "$failed" -eq 0 ] || exit 1
echo "clean_install: $(basename "$deb") installs on a clean Debian 12 and runs"
