#!/usr/bin/env bash
# Installs what every test needs, builds the default configuration with its tests and runs
# them all, the Windows build's under Wine and the browser test of the web build too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all
# The Windows build first: the default build's tests run its TWIRLY under Wine.
scripts/windows.sh
# Configure (tests on), build and test: the workflow preset of CMakePresets.json.
cmake --workflow --preset default
# The web build in headless Chromium, against the headless driver's pictures.
bash web/test/run.sh
