# A fresh Debian 12 to try things in: a minimal system made by debootstrap from this machine's
# apt sources (its security updates too), nothing installed in it beyond the minimal base.
# Sourced by scripts that run as root; they call debian_root_make, then in_root.
debian_root=
debian_root_mounted=()

# debian_root_make: makes the system in a new folder, $debian_root, removed again on exit.
debian_root_make() {
  [ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 1; }
  command -v debootstrap >/dev/null || { echo "$0: needs debootstrap" >&2; exit 1; }
  local mirror
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v security | head -n 1 || true)
  [ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' \
    /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1 || true)
  [ -n "$mirror" ] || { echo "$0: no Debian mirror in the apt sources" >&2; exit 1; }

  debian_root=$(mktemp -d "${TMPDIR:-/tmp}/fresh-debian.XXXXXX")
  # Readable by apt's own unprivileged user, who downloads inside it.
  chmod 755 "$debian_root"
  trap debian_root_remove EXIT
  debootstrap --variant=minbase bookworm "$debian_root" "$mirror" >"$debian_root.log" 2>&1 ||
    { tail -20 "$debian_root.log" >&2; rm -f "$debian_root.log"; exit 1; }
  rm -f "$debian_root.log"
  # The same sources as this machine, so that the system gets Debian's updates as an
  # installed one does.
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    rm -f "$debian_root/etc/apt/sources.list"
    cp /etc/apt/sources.list.d/*.sources "$debian_root/etc/apt/sources.list.d/"
  elif [ -f /etc/apt/sources.list ]; then
    cp /etc/apt/sources.list "$debian_root/etc/apt/sources.list"
  fi
  debian_root_mount proc "$debian_root/proc" -t proc
  debian_root_mount sysfs "$debian_root/sys" -t sysfs
  debian_root_mount /dev "$debian_root/dev" --rbind --make-rslave
}

debian_root_mount() {
  mount "${@:3}" "$1" "$2"
  debian_root_mounted=("$2" "${debian_root_mounted[@]}")
}

# Unmounts what it mounted and removes the system; where something is still mounted inside,
# it leaves the folder alone rather than remove files through the mount.
debian_root_remove() {
  [ -n "$debian_root" ] || return 0
  local point
  for point in "${debian_root_mounted[@]}"; do
    umount -R "$point" 2>/dev/null || umount -R -l "$point" 2>/dev/null || true
  done
  if grep -qF " $debian_root/" /proc/mounts; then
    echo "$0: $debian_root still has mounts inside; left in place" >&2
    return 0
  fi
  rm -rf --one-file-system "$debian_root"
}

# in_root COMMAND...: runs COMMAND as root inside the system, with a plain environment.
in_root() {
  chroot "$debian_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 HOME=/root \
    "$@"
}
