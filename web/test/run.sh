#!/usr/bin/env bash
# The browser test of TWIRLY's web build: builds the web preset and the native reference
# renderer, renders the keyboard session on the headless driver, then plays the same session
# in headless Chromium (Debian's, found on PATH) and compares every window pixel for pixel.
# Screenshots and the reference pictures go to build/web-test/.
# Needs: emscripten, chromium, dpkg-dev, nodejs and npm (Debian's: Node.js 18 in Debian 12), and
# playwright-core (npm, pinned by web/package-lock.json to the last release that runs on
# Node.js 18; never a browser download).
#
#   web/test/run.sh [--reference-build PRESET] [--no-build] [--out DIR]
#
# --reference-build renders the references with that preset's build (default; asan for the
# sanitizer build's); --no-build takes the builds as they are (the stress script runs many at
# once); --out puts the screenshots and references elsewhere.
set -euo pipefail
preset=default
build=yes
out=
while [ $# -gt 0 ]; do
  case $1 in
    --reference-build) preset=$2; shift 2 ;;
    --no-build) build=; shift ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: $0 [--reference-build PRESET] [--no-build] [--out DIR]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/../.."
out=${out:-build/web-test}
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 18 ]; then
  echo "web/test/run.sh: needs Node.js 18 or later (apt-get install nodejs), found ${node_major}" >&2
  exit 1
fi
command -v npm >/dev/null || { echo "web/test/run.sh: no npm on PATH (apt-get install npm)" >&2; exit 1; }
command -v chromium >/dev/null || [ -n "${CHROMIUM:-}" ] ||
  { echo "web/test/run.sh: no chromium on PATH (apt-get install chromium)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"

if [ -n "$build" ]; then
  cmake --preset web >"$out/configure-web.log"
  cmake --build --preset web >"$out/build-web.log" || { tail -50 "$out/build-web.log"; exit 1; }
  cmake --preset "$preset" >"$out/configure-$preset.log"
  cmake --build --preset "$preset" --target twirly_reference text_probe_reference \
    >"$out/build-reference.log" ||
    { tail -50 "$out/build-reference.log"; exit 1; }
fi

reference=build/$preset/web/reference/twirly_reference
"$reference" web/test/session.txt "$out/reference" 800 600
printf 'start:\n' >"$out/start.txt"
"$reference" "$out/start.txt" "$out/reference-500x400" 500 400
build/$preset/web/reference/text_probe_reference "$out/start.txt" "$out/probe-reference" 640 200
# At device pixel ratios 1.25, 1.5, 2 and 3 a page of 400x300 CSS pixels (the probe's of
# 640x200) is that many times as many device pixels, at 96 times the ratio in dpi.
printf 'start:\noptions-dialog: Alt+o n\n' >"$out/dense.txt"
for ratio in 1.25 1.5 2 3; do
  dpi=$(awk -v r="$ratio" 'BEGIN { print 96 * r }')
  size() { awk -v r="$ratio" -v w="$1" -v h="$2" 'BEGIN { print int(w * r), int(h * r) }'; }
  # shellcheck disable=SC2046
  "$reference" "$out/dense.txt" "$out/dense/twirly-$ratio" $(size 400 300) "$dpi"
  # shellcheck disable=SC2046
  build/"$preset"/web/reference/text_probe_reference "$out/start.txt" "$out/dense/probe-$ratio" \
    $(size 640 200) "$dpi"
done

# A phone: 390x844 CSS pixels at a device pixel ratio of 3, a coarse pointer (touch.mjs).
"$reference" web/test/touch_session.txt "$out/touch" 1170 2532 coarse:3

# The release the lock pins, also where an older checkout left another one in node_modules.
version_of() { node -p "require('./web/$1').$2" 2>/dev/null || true; }
pinned=$(version_of package-lock.json 'packages["node_modules/playwright-core"].version')
if [ -n "$build" ] && [ "$(version_of node_modules/playwright-core/package.json version)" != "$pinned" ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
node web/test/session.mjs --site build/web/site --reference "$out/reference" \
  --resized-reference "$out/reference-500x400" --probe-site build/web/probe-site \
  --probe-reference "$out/probe-reference" --dense-references "$out/dense" \
  --touch-reference "$out/touch" \
  --out "$out/screenshots"
node web/test/first_visit.mjs --site build/web/site
