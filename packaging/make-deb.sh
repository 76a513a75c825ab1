#!/usr/bin/env bash
# Builds the Linux program (release, without its tests) and its .deb
# packages: velkin, and velkin-autostart for starting it at login.
# Prints the paths of the packages.
#   VELKIN_BUILD_DIR   the build folder (default build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh core qt packaging

build=${VELKIN_BUILD_DIR:-build/deb}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELKIN_BUILD_QT=ON -DVELKIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
rm -rf "$build/packages"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
ls "$(pwd)/$build/packages/"*.deb
