#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix
# (scripts/wine-env.sh): the cross build's emulator, so that its resource
# writer and its tests use the same prefix, however CMake or CTest was
# started (cmake --build --preset windows, ctest --preset windows).
. "$(dirname "$0")/wine-env.sh"
wine_prefix_ready
exec wine "$@"
