#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked, without their recommends:
#
#   deps.sh twirly   building and running twirly (and the sorters, which need no more)
#   deps.sh all      that, and every test, benchmark, the web and Windows builds and the
#                    package's checks
#
# As root it runs apt-get itself; otherwise it prints the one command to run and fails.
set -euo pipefail

# Configuring the project and building its programs, with Debian's build flags. fontTools
# (which cuts the built-in font) takes the first of each of its alternatives unless another is
# named: these three spare SciPy, SymPy and the Python headers, about 390 MB.
build=(
  cmake ninja-build g++ pkg-config dpkg-dev python3-fonttools
  python3-munkres python3-unicodedata2 python3-ufolib2
)
# twirly's libraries (libdbus for its screen-reader module), its font and the tools that draw
# its icons.
twirly=(
  libxcb1-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-x11-dev libxcb-cursor-dev libxcb-randr0-dev
  libfreetype-dev fonts-dejavu-core
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  libdbus-1-dev
  librsvg2-bin imagemagick
)
# The tests, the benchmarks, the sanitizer and fuzz builds, the browser test (Debian's own
# Node.js, npm fetches playwright-core), the package's checks and the Windows build with its
# tests under Wine.
tests=(
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev
  libxcb-screensaver0-dev libxcb-damage0-dev zlib1g-dev
  xvfb xdotool xclip wl-clipboard x11-xserver-utils x11-xkb-utils valgrind strace dbus-daemon dbus-bin dbus-x11
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 orca
  xkb-data sway grim jq
  emscripten brotli zopfli python3-brotli chromium nodejs npm
  desktop-file-utils appstream lintian mandoc groff-base x11-utils debootstrap
  devscripts binutils
  openbox wmctrl iproute2
  g++-mingw-w64-x86-64-posix wine64 unzip
)

case "${1:-}" in
  twirly) packages=("${build[@]}" "${twirly[@]}") ;;
  all) packages=("${build[@]}" "${twirly[@]}" "${tests[@]}") ;;
  *)
    echo "usage: deps.sh twirly|all" >&2
    exit 2
    ;;
esac

# A Node.js packaged elsewhere carries its own npm and conflicts with Debian's npm package;
# where both commands answer, neither package is asked for.
have_node() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1
}

missing=()
for p in "${packages[@]}"; do
  case $p in nodejs | npm) have_node && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
else
  echo "missing packages; run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
