#!/usr/bin/env bash
# Builds the Windows program (preset win64, without its tests) and what it
# ships as: BUILD/packaging/Velkin-VERSION-win64.zip (Velkin.exe, alarm.wav,
# README, licence, notices) and Velkin-VERSION-win64-setup.exe, the per-user
# installer. Prints the paths of both.
#   VELKIN_BUILD_DIR   the build folder (default build/win64-release)
set -euo pipefail
cd "$(dirname "$0")/.."
# Its report of what it installs goes to stderr: stdout is the two paths.
scripts/install-deps.sh core win32 packaging release >&2

build=$(realpath -m "${VELKIN_BUILD_DIR:-build/win64-release}")
cmake --preset win64 -B "$build" -DVELKIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velkin_windows_zip velkin_windows_installer >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
ls "$build/packaging/Velkin-$version-win64.zip" "$build/packaging/Velkin-$version-win64-setup.exe"
