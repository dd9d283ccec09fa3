#!/usr/bin/env bash
# Installs what is missing and builds every package into dist/:
#   zel-camera-example_<version>_<arch>.deb           the panel and zelcam-ctl
#   zel-camera-example-standin_<version>_<arch>.deb   stand-in driver, emulator, launcher
#   zel-camera-example-<version>-win32.zip            portable Windows folder
#   zel-camera-example-<version>-win32-setup.exe      Windows installer (NSIS)
# Release builds, stripped: build-package/ (Linux) and build-package-win/
# (32-bit Windows, mingw-w64; its resource writer runs under Wine).
#
#   ./package.sh --linux-only   leaves out the Windows packages
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh

linux_only=false
for argument in "$@"; do
  case "$argument" in
    --linux-only) linux_only=true ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
  esac
done

PACKAGING_PACKAGES=(dpkg-dev fakeroot file lintian)
if $linux_only; then
  ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
else
  ensure_i386_architecture
  ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" g++-mingw-w64-i686 wine wine32 nsis
fi

jobs=$(nproc 2>/dev/null || echo 2)
dist=dist
rm -rf "$dist"
mkdir -p "$dist"

echo "== Debian packages (build-package/)"
# Debian's own hardening flags, as a Debian package is built with.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZELCAM_BUILD_TESTS=OFF -DZELCAM_BUILD_UI=ON -DZELCAM_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
  >/dev/null
cmake --build build-package -j "$jobs"
rm -rf build-package/packages
(cd build-package && cpack -G DEB >/dev/null)
cp build-package/packages/*.deb "$dist/"

if ! $linux_only; then
  echo "== Windows packages (build-package-win/)"
  . scripts/wine-env.sh
  wine_up
  trap wine_down EXIT
  cmake -S . -B build-package-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DZELCAM_BUILD_TESTS=OFF -DZELCAM_BUILD_UI=ON >/dev/null
  cmake --build build-package-win -j "$jobs"
  rm -rf build-package-win/packages
  (cd build-package-win && cpack -G ZIP >/dev/null && cpack -G NSIS >/dev/null)
  cp build-package-win/packages/*.zip build-package-win/packages/*.exe "$dist/"
fi

echo "== Packages in $dist/"
ls -l "$dist"
