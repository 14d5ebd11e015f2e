#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing. The browser
# test also needs Node.js 20 or later with npm (it takes playwright-core from npm).
# As root it runs apt-get itself; otherwise it prints the one command to run and fails.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config python3-fonttools
  googletest libgtest-dev libgmock-dev
  libxcb1-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-x11-dev libxcb-cursor-dev libxcb-randr0-dev
  libxcb-screensaver0-dev libxcb-damage0-dev libfreetype-dev fonts-dejavu-core zlib1g-dev
  xvfb xdotool xclip wl-clipboard x11-xserver-utils x11-xkb-utils imagemagick valgrind strace dbus-daemon dbus-x11
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev xkb-data sway grim jq
  emscripten dpkg-dev chromium brotli zopfli python3-brotli
  librsvg2-bin desktop-file-utils appstream lintian mandoc groff-base x11-utils debootstrap
  openbox wmctrl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
else
  echo "missing packages; run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
