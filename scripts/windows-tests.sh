#!/usr/bin/env bash
# The Windows (i686) build and its tests under Wine; test.sh runs it under
# xvfb-run, as the window tests need a display:
#   xvfb-run -a scripts/windows-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
jobs=$(nproc 2>/dev/null || echo 2)

wine_up
trap wine_down EXIT
# The build runs a tool of its own under Wine, so the prefix comes first.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
wine_setup "$PWD/build-win/locale"
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure
