#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   build-asan/  with AddressSanitizer and UndefinedBehaviorSanitizer
#   build-win/   32-bit Windows (mingw-w64), the tests that need no Qt, under Wine
#   build/       the normal build, last, so CTest's summary ends the output
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh

# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -eq 0 ]; then
    dpkg --add-architecture i386
    apt-get update -qq
  else
    echo "The Windows tests need 32-bit Wine. Run this, then run ./test.sh again:" >&2
    echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install -y wine wine32" >&2
    exit 1
  fi
fi
ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-i686 wine wine32

jobs=$(nproc 2>/dev/null || echo 2)
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build-asan -DZELCAM_SANITIZE=ON -DZELCAM_BUILD_UI=ON
echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

configure_and_build build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
  -DZELCAM_BUILD_UI=OFF
echo "== Windows (i686) under Wine"
# One 32-bit prefix, kept under build/; no display, no Mono or Gecko prompts.
mkdir -p build
export WINEPREFIX="$PWD/build/wine-prefix" WINEARCH=win32 WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  DISPLAY= wineboot -i >/dev/null 2>&1 || true
fi
DISPLAY= ctest --test-dir build-win --output-on-failure
unset WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES

configure_and_build build -DZELCAM_SANITIZE=OFF -DZELCAM_BUILD_UI=ON
echo "== Build"
ctest --test-dir build --output-on-failure -j "$jobs"
