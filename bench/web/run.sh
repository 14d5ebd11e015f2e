#!/usr/bin/env bash
# Builds the web preset and measures it in headless Chromium: time to the first painted
# frame, transferred sizes, idle wake-ups. Usage: bench/web/run.sh [LOADS]
# Exits 1 when a goal is missed, 0 otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
if [ ! -d web/node_modules/playwright-core ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
node bench/web/measure.mjs build/web/site "${1:-20}"
