#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build and
# a second one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build-asan -DZELCAM_SANITIZE=ON -DZELCAM_BUILD_UI=ON
echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

configure_and_build build -DZELCAM_SANITIZE=OFF -DZELCAM_BUILD_UI=ON
echo "== Build"
ctest --test-dir build --output-on-failure -j "$jobs"
