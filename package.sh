#!/usr/bin/env bash
# Installs what is missing and builds every package into dist/:
#   zel-camera-example_<version>_<arch>.deb           the panel and zelcam-ctl
#   zel-camera-example-standin_<version>_<arch>.deb   stand-in driver, emulator, launcher
#   zel-camera-example-<version>-win32.zip            portable Windows folder
#   zel-camera-example-<version>-win32-setup.exe      Windows installer (NSIS)
# Release builds, stripped: build-package/ (Linux) and build-package-win/
# (32-bit Windows, mingw-w64; its resource writer runs under Wine): the
# presets "package" and "package-windows".
#
#   ./package.sh --linux-only     the Debian packages alone
#   ./package.sh --windows-only   the Windows ones alone (the two can run
#                                 side by side, as ./test.sh runs them)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh

linux=true windows=true
for argument in "$@"; do
  case "$argument" in
    --linux-only) windows=false ;;
    --windows-only) linux=false ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
  esac
done

purposes=(build)
$linux && purposes+=(packaging)
$windows && purposes+=(windows windows-packaging)
ensure_packages_for "${purposes[@]}"

# Under make's job server (test.sh) make takes its jobs from there; alone, -j.
parallel=()
[[ ${MAKEFLAGS:-} == *--jobserver-auth=* ]] || parallel=(--parallel "$(nproc 2>/dev/null || echo 2)")
dist=dist
mkdir -p "$dist"

if $linux; then
  echo "== Debian packages (build-package/)"
  rm -f "$dist"/*.deb
  # Debian's own hardening flags, as a Debian package is built with.
  cmake --preset package \
    -DCMAKE_C_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
    >/dev/null
  cmake --build --preset package "${parallel[@]}"
  rm -rf build-package/packages
  (cd build-package && cpack -G DEB >/dev/null)
  cp build-package/packages/*.deb "$dist/"
fi

if $windows; then
  echo "== Windows packages (build-package-win/)"
  rm -f "$dist"/*-win32.zip "$dist"/*-win32-setup.exe
  . scripts/wine-env.sh
  wine_up
  trap wine_down EXIT
  cmake --preset package-windows >/dev/null
  cmake --build --preset package-windows "${parallel[@]}"
  rm -rf build-package-win/packages
  (cd build-package-win && cpack -G ZIP >/dev/null && cpack -G NSIS >/dev/null)
  cp build-package-win/packages/*.zip build-package-win/packages/*.exe "$dist/"
fi

echo "== Packages in $dist/"
ls -l "$dist"
