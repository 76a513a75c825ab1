#!/usr/bin/env bash
# Builds the Linux program (release, without its tests) and its .deb
# packages: velkin, and velkin-autostart for starting it at login.
# Prints the paths of the packages.
#   VELKIN_BUILD_DIR   the build folder (default build/deb)
#   VELKIN_HOMEPAGE    the project's public address (see cmake/Install.cmake)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh core qt packaging

build=$(realpath -m "${VELKIN_BUILD_DIR:-build/deb}")
# Debian's hardening: fortified functions, stack protector, read-only
# relocations bound at start.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
export CXXFLAGS LDFLAGS
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELKIN_BUILD_QT=ON -DVELKIN_BUILD_TESTS=OFF \
  -DVELKIN_HOMEPAGE="${VELKIN_HOMEPAGE:-}" >/dev/null
cmake --build "$build" >&2
rm -rf "$build/packages"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
ls "$build/packages/"*.deb
