#!/usr/bin/env bash
# The Windows (i686, mingw-w64) build, build-win/ (the preset "windows"),
# and its tests under Wine, which need an X display:
#   scripts/virtual-display.sh scripts/windows-tests.sh [--build-only | --tests-only]
# ./test.sh builds it in stages of its own and runs this with --tests-only.
# The stand-in's tests over Wine's COM ports talk to the Linux emulator of
# the normal build (build/sim/bin/zelcam-sim); without it they skip. More
# in docs/windows.md.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh

build=true tests=true
case "${1:-}" in
  "") ;;
  --build-only) tests=false ;;
  --tests-only) build=false ;;
  *) echo "windows-tests.sh: unknown option $1 (--build-only or --tests-only)" >&2
     exit 2 ;;
esac

if $build; then
  [ -f build-win/CMakeCache.txt ] || cmake --preset windows >/dev/null
  # Under make's job server (test.sh) make takes its jobs from there; alone, -j.
  parallel=()
  [[ ${MAKEFLAGS:-} == *--jobserver-auth=* ]] || parallel=(--parallel "$(nproc 2>/dev/null || echo 2)")
  cmake --build --preset windows "${parallel[@]}"
fi
if $tests; then
  wine_up
  trap wine_down EXIT
  wine_setup "$PWD/build-win/locale"
  status=0
  ctest --preset windows --parallel "$(nproc 2>/dev/null || echo 2)" || status=$?
  # An emulator whose test process Wine ended without a trace: each one's
  # process id is in the file its test wrote, and it is ended only while
  # it is still that emulator.
  emulator=$(sed -n 's/^ZELCAM_SIM_UNIX_EXECUTABLE:[A-Z]*=//p' build-win/CMakeCache.txt)
  for pid_file in build-win/wine-work/emulator-*.pid; do
    [ -f "$pid_file" ] || continue
    pid=$(cat "$pid_file")
    if [[ $pid =~ ^[0-9]+$ ]] && [ -n "$emulator" ] &&
       [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$emulator")" ]; then
      kill "$pid" 2>/dev/null || true
    fi
    rm -f "$pid_file"
  done
  exit $status
fi
