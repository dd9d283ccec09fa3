#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   build-asan/  with AddressSanitizer and UndefinedBehaviorSanitizer
#   build-fuzz/  the libFuzzer targets, a few seconds each (when clang and
#                its fuzzer runtime are there)
#   build-win/   32-bit Windows (mingw-w64), the Win32 window among them, under
#                Wine on a virtual display (scripts/windows-tests.sh)
#   dist/        the packages (./package.sh), checked end to end
#                (scripts/package-tests.sh)
#   build/       the normal build, last, so CTest's summary ends the output
#
#   ./test.sh --native-only   leaves out the Windows build and Wine, for a
#                             machine without 32-bit Wine
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh

native_only=false
for argument in "$@"; do
  case "$argument" in
    --native-only) native_only=true ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "test.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
  esac
done

if ! $native_only; then
  # wine32 is an i386 package.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -eq 0 ]; then
      dpkg --add-architecture i386
      apt-get update -qq
    else
      echo "The Windows tests need 32-bit Wine. Run this, then run ./test.sh again:" >&2
      echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install -y wine wine32" >&2
      echo "(or ./test.sh --native-only to leave them out)" >&2
      exit 1
    fi
  fi
  ensure_packages "${BUILD_PACKAGES[@]}" desktop-file-utils man-db g++-mingw-w64-i686 wine wine32 \
    fonts-wine locales xvfb xauth dbus at-spi2-core python3-pyatspi
else
  ensure_packages "${BUILD_PACKAGES[@]}" desktop-file-utils man-db xvfb dbus at-spi2-core python3-pyatspi
fi

jobs=$(nproc 2>/dev/null || echo 2)
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build-asan -DZELCAM_SANITIZE=ON -DZELCAM_BUILD_UI=ON
echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

if command -v clang++ >/dev/null &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
  echo "== Fuzzing (libFuzzer, 10 s a target)"
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZELCAM_FUZZ=ON -DZELCAM_BUILD_TESTS=OFF -DZELCAM_BUILD_UI=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target frames_fuzz memory_file_fuzz
  for target in frames_fuzz memory_file_fuzz; do
    mkdir -p "build-fuzz/corpus/$target"
    "build-fuzz/tests/fuzz/$target" -max_total_time=10 -print_final_stats=0 \
      "build-fuzz/corpus/$target" 2>&1 | tail -n 1
  done
else
  echo "== Fuzzing skipped: no clang with its fuzzer runtime (apt-get install clang libclang-rt-14-dev);"
  echo "   the seeded random rounds in sim_unit_tests stand in for it"
fi

if ! $native_only; then
  echo "== Windows (i686) under Wine"
  xvfb-run -a scripts/windows-tests.sh
fi

# Packages: ./package.sh builds them into dist/ (Release, stripped), and
# scripts/package-tests.sh checks each end to end: the Debian packages
# unpacked into a scratch root, the Windows zip and installer under Wine
# (with build-win/'s scripted driver and window tool).
ensure_packages xvfb xauth
if $native_only; then
  echo "== Packages (Debian)"
  ./package.sh --linux-only
  xvfb-run -a scripts/package-tests.sh --linux-only
else
  echo "== Packages (Debian, Windows zip and installer)"
  xvfb-run -a ./package.sh
  xvfb-run -a scripts/package-tests.sh
fi

configure_and_build build -DZELCAM_SANITIZE=OFF -DZELCAM_BUILD_UI=ON
echo "== Build"
ctest --test-dir build --output-on-failure -j "$jobs"
