#!/usr/bin/env bash
# Installs what is missing, builds, and starts TWIRLY.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/twirly/app/twirly "$@"
