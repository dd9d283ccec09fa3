#!/usr/bin/env bash
# Installs what is missing, builds, starts the camera emulator and the panel
# against it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DZELCAM_BUILD_UI=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
echo
echo "Built: the driver binding (build/driver)."
echo "Not built yet: the control window, the stand-in driver and the camera emulator,"
echo "so there is nothing to run. ./test.sh runs what exists."
exit 1
