#!/usr/bin/env bash
# Runs a Windows test program under Wine on the display tests/xvfb/run.sh provides, in a Wine
# prefix of its own (made on the first run), and ends that prefix's Wine processes after.
#
#   wine_gtest.sh TEST_EXE PREFIX [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../../../..
# shellcheck source=../../../../../tests/xvfb/lib.sh
source "$root/tests/xvfb/lib.sh"
# shellcheck source=../../../../app/tests/wine_lib.sh
source "$root/twirly/app/tests/wine_lib.sh"
exe=$1
wine_setup "$exe" "$2" 96
shift 2
trap wine_finish EXIT
status=0
"$wine64" "$exe" "$@" || status=$?
exit "$status"
