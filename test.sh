#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in stages that
# run side by side (scripts/stages.sh), each with its whole output in
# build/logs/STAGE.log, shown when the stage fails; a summary with each
# stage's time ends the output.
#   asan-build, asan-tests  build-asan/, AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz                    build-fuzz/, the libFuzzer targets on their corpus
#                           (when clang and its fuzzer runtime are there)
#   win-tools, win-build,   build-win/, 32-bit Windows (mingw-w64), the Win32
#   win-tests               window among them, under Wine on a virtual display
#                           (scripts/windows-tests.sh); win-tools first builds
#                           what the package checks need of it
#   packages, deb-tests,    dist/, the packages (./package.sh), checked end
#   winpkg-tests            to end (scripts/package-tests.sh): the Debian
#                           ones and the Windows ones side by side
#   build, tests            build/, the normal build, which ./run.sh starts
#                           the panel from
#
#   ./test.sh --native-only        leaves out the Windows build and Wine, for
#                                  a machine without 32-bit Wine
#   ./test.sh --fuzz-time=SECONDS  fuzzes each target that long, adding what
#                                  it finds to build-fuzz/corpus/ (CI does);
#                                  without it the corpus is only replayed
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
. scripts/normal-build.sh
. scripts/stages.sh

native_only=false
fuzz_seconds=0
for argument in "$@"; do
  case "$argument" in
    --native-only) native_only=true ;;
    --fuzz-time=*)
      fuzz_seconds=${argument#--fuzz-time=}
      if ! [[ $fuzz_seconds =~ ^[0-9]+$ ]]; then
        echo "test.sh: --fuzz-time takes whole seconds, not \"$fuzz_seconds\"" >&2
        exit 2
      fi ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "test.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
  esac
done

# Packages first, once: the stages must not run apt-get side by side.
if ! $native_only; then
  ensure_i386_architecture "(or ./test.sh --native-only to leave them out)"
  ensure_packages "${BUILD_PACKAGES[@]}" desktop-file-utils man-db g++-mingw-w64-i686 wine wine32 \
    fonts-wine locales xvfb xauth dbus at-spi2-core python3-pyatspi \
    dpkg-dev fakeroot file lintian nsis
else
  ensure_packages "${BUILD_PACKAGES[@]}" desktop-file-utils man-db xvfb xauth dbus at-spi2-core \
    python3-pyatspi dpkg-dev fakeroot file lintian
fi

jobs=$(nproc 2>/dev/null || echo 2)

# A test stage: a tree's whole suite; CTest's verdict is the stage's note.
run_ctest() {
  local status=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" || status=$?
  grep -m 1 -E '^[0-9]+% tests passed' "$STAGE_LOG" >"$STAGE_NOTE" || true
  return $status
}

build_sanitized() {
  # -O1, as the sanitizers' own advice has it: fast enough for the tests'
  # deadlines, with readable reports, at about half the compile time of -O2.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_C_FLAGS_SANITIZE="-O1 -g" \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g" -DZELCAM_SANITIZE=ON -DZELCAM_BUILD_UI=ON \
    -DZELCAM_BUILD_TESTS=ON >/dev/null
  cmake --build build-asan
}

build_normal() {
  normal_build_configure
  normal_build_stamped cmake --build "$normal_build"
}

fuzz() {
  if ! command -v clang++ >/dev/null ||
     ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
       clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
    echo "no clang with its fuzzer runtime (apt-get install clang libclang-rt-14-dev):" \
         "the seeded random rounds in sim_unit_tests stand in for it" | tee "$STAGE_NOTE"
    return 0
  fi
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZELCAM_FUZZ=ON -DZELCAM_FUZZ_SECONDS="$fuzz_seconds" \
    -DZELCAM_BUILD_TESTS=OFF -DZELCAM_BUILD_UI=OFF >/dev/null
  cmake --build build-fuzz
  local status=0
  ctest --test-dir build-fuzz --output-on-failure -j 2 || status=$?
  if [ "$fuzz_seconds" -gt 0 ]; then
    echo "fuzzed $fuzz_seconds s a target" >"$STAGE_NOTE"
  else
    echo "corpus replayed (--fuzz-time=SECONDS fuzzes)" >"$STAGE_NOTE"
  fi
  return $status
}

stage asan-build build -- build_sanitized
stage asan-tests test asan-build -- run_ctest build-asan
stage fuzz build -- fuzz
stage build build -- build_normal
stage tests test build -- run_ctest "$normal_build"
if ! $native_only; then
  # The stand-in's tests over Wine's COM ports talk to the normal build's
  # Linux emulator.
  export ZELCAM_SIM_UNIX_EXECUTABLE=$PWD/$normal_build/sim/bin/zelcam-sim
  stage win-tools build -- scripts/virtual-display.sh scripts/windows-tests.sh --tools-only
  stage win-build build win-tools -- scripts/virtual-display.sh scripts/windows-tests.sh --build-only
  stage win-tests test win-build build -- scripts/virtual-display.sh scripts/windows-tests.sh --tests-only
fi

# Packages: ./package.sh builds them into dist/ (Release, stripped), and
# scripts/package-tests.sh checks each end to end: the Debian packages
# unpacked into a scratch root, the Windows zip and installer under Wine
# (with build-win/'s scripted driver and window tool, hence after
# win-build). package.sh runs Wine in a prefix of its own, so that it does
# not share a wineserver with the Windows stages.
# Both are skipped when nothing in the tree is newer than their last pass
# together (a fresh clone, as CI has, always runs them).
packages_stamp=build/.packages-checked
packages_unchanged() {
  [ -f "$packages_stamp" ] &&
    [ -z "$(find . \( -path ./.git -o -path './build*' -o -path ./dist \) -prune -o \
              -newer "$packages_stamp" -type f -print -quit)" ]
}
build_packages() {
  if packages_unchanged; then
    echo "unchanged since their last check" | tee "$STAGE_NOTE"
    return 0
  fi
  mkdir -p build
  touch -d '1 second ago' "$packages_stamp.next"
  rm -f "$packages_stamp" "$packages_stamp".next.*
  "$@"
}
# check_packages PART COMMAND...: the stamp is taken once every part has
# passed (in --native-only, the Debian part is all there is).
check_packages() {
  local part=$1; shift
  if packages_unchanged; then
    echo "unchanged since their last check" | tee "$STAGE_NOTE"
    return 0
  fi
  "$@" || return $?
  touch "$packages_stamp.next.$part"
  local needed=deb
  $native_only || needed="deb win"
  for part in $needed; do [ -f "$packages_stamp.next.$part" ] || return 0; done
  mv "$packages_stamp.next" "$packages_stamp" 2>/dev/null || true
  rm -f "$packages_stamp".next.*
}
if $native_only; then
  stage packages build -- build_packages ./package.sh --linux-only
  stage deb-tests test packages -- check_packages deb scripts/virtual-display.sh scripts/package-tests.sh --linux-only
else
  stage packages build -- build_packages env ZELCAM_WINE_PREFIX="$PWD/build/wine-prefix-package" \
    scripts/virtual-display.sh ./package.sh
  stage deb-tests test packages -- check_packages deb scripts/virtual-display.sh scripts/package-tests.sh --linux-only
  stage winpkg-tests test packages win-tools -- \
    check_packages win scripts/virtual-display.sh scripts/package-tests.sh --windows-only
fi
run_stages
