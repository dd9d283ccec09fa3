#!/usr/bin/env bash
# The Windows (i686) build and its tests under Wine; the window tests need a
# display, so it runs under xvfb-run:
#   xvfb-run -a scripts/windows-tests.sh [--build-only | --tests-only | --tools-only]
# test.sh runs the two halves as stages of their own, and first
# --tools-only: build-win/ configured and only what the package checks take
# from it (the window-driving tool and a scripted driver), so that they need
# not wait for the whole build. The stand-in's tests
# over Wine's COM ports need the Linux emulator: $ZELCAM_SIM_UNIX_EXECUTABLE
# when set (test.sh sets the normal build's), else the sanitizer build's or
# the normal one's.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
jobs=$(nproc 2>/dev/null || echo 2)

build=true tests=true targets=()
case "${1:-}" in
  "") ;;
  --build-only) tests=false ;;
  --tests-only) build=false ;;
  --tools-only) tests=false targets=(--target drive-panel probe_search) ;;
  *) echo "windows-tests.sh: unknown option $1 (--build-only, --tests-only or --tools-only)" >&2
     exit 2 ;;
esac

# Under test.sh's job pool make takes its jobs from there; alone, -j.
parallel=()
[[ ${MAKEFLAGS:-} == *--jobserver-auth=* ]] || parallel=(-j "$jobs")

wine_ready=false
prepare_wine() {
  $wine_ready && return 0
  wine_up
  wine_setup "$PWD/build-win/locale"
  wine_ready=true
}
trap wine_down EXIT
if $build; then
  emulator=${ZELCAM_SIM_UNIX_EXECUTABLE:-}
  if [ -z "$emulator" ]; then
    for candidate in build-asan build; do
      if [ -x "$candidate/sim/bin/zelcam-sim" ]; then emulator="$PWD/$candidate/sim/bin/zelcam-sim"; break; fi
    done
  fi
  [ -n "$emulator" ] ||
    echo "No Linux emulator built (build-asan/ or build/): the stand-in's tests over COM ports skip" >&2
  # Configured once for an emulator; later builds re-run CMake themselves
  # when a CMakeLists.txt changes.
  configured=$(sed -n 's/^ZELCAM_SIM_UNIX_EXECUTABLE:[A-Z]*=//p' build-win/CMakeCache.txt 2>/dev/null || true)
  if [ ! -f build-win/CMakeCache.txt ] || [ "$configured" != "$emulator" ]; then
    cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
      -DZELCAM_SIM_UNIX_EXECUTABLE="$emulator" -DZELCAM_BUILD_BENCH=ON >/dev/null
  fi
  # The build runs a tool of its own under Wine, so the prefix comes first;
  # googletest, the longest to compile and in need of no Wine, meanwhile.
  # A prefix set up before serves the build's own tool as it is (Wine
  # starts a server for it when one is needed); only a new one is booted
  # and set up first.
  if [ ${#targets[@]} -gt 0 ]; then
    wine_is_set_up || prepare_wine
    cmake --build build-win "${parallel[@]}" "${targets[@]}"
    exit 0
  fi
  cmake --build build-win "${parallel[@]}" --target gtest_main &
  googletest=$!
  wine_is_set_up || prepare_wine
  wait "$googletest"
  cmake --build build-win "${parallel[@]}"
fi
if $tests; then
  prepare_wine
  status=0
  ctest --test-dir build-win --output-on-failure -j "$jobs" || status=$?
  # An emulator whose test process Wine ended without a trace ends here.
  pkill -f "zelcam-sim --stop-with-pid .*$PWD/build-win/wine-work" 2>/dev/null || true
  exit $status
fi
