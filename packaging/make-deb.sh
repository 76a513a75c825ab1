#!/usr/bin/env bash
# Builds the Linux program (release, without its tests) and its .deb
# packages: velkin, and velkin-autostart for starting it at login.
# Prints the paths of the packages.
#   VELKIN_BUILD_DIR   the build folder (default build/deb)
#   VELKIN_HOMEPAGE    the project's public address (see cmake/Install.cmake)
#   SOURCE_DATE_EPOCH  the time written into the packages (default: the
#                      last commit's)
set -euo pipefail
cd "$(dirname "$0")/.."
# Its report of what it installs goes to stderr: stdout is the packages.
scripts/install-deps.sh core qt packaging >&2

build=$(realpath -m "${VELKIN_BUILD_DIR:-build/deb}")
# Two builds of one commit give the same packages to the byte: every time
# in them is the last commit's (a source tarball's files carry it too), the
# files' modes do not follow the caller's umask, and no message or sort
# order follows the caller's locale.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH
umask 022
export LC_ALL=C.UTF-8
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
