#!/usr/bin/env bash
# Builds the default configuration and runs every test, the browser test of the web build too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
# The web build in headless Chromium, against the headless driver's pictures.
bash web/test/run.sh
