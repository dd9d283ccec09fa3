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
# The stand-in's tests over Wine's COM ports need the Linux emulator: the
# sanitizer build's (test.sh builds it first) or the normal one's.
emulator=
for candidate in build-asan build; do
  if [ -x "$candidate/sim/bin/zelcam-sim" ]; then emulator="$PWD/$candidate/sim/bin/zelcam-sim"; break; fi
done
[ -n "$emulator" ] ||
  echo "No Linux emulator built (build-asan/ or build/): the stand-in's tests over COM ports skip" >&2
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
  -DZELCAM_SIM_UNIX_EXECUTABLE="$emulator" -DZELCAM_BUILD_BENCH=ON >/dev/null
wine_setup "$PWD/build-win/locale"
cmake --build build-win -j "$jobs"
status=0
ctest --test-dir build-win --output-on-failure || status=$?
# An emulator whose test process Wine ended without a trace ends here.
pkill -f "zelcam-sim --stop-with-pid .*$PWD/build-win/wine-work" 2>/dev/null || true
exit $status
