#!/usr/bin/env bash
# Builds the Windows program (preset win64, without its tests) and packs
# Velkin.exe, alarm.wav and a README into BUILD/Velkin-VERSION-win64.zip.
#   VELKIN_BUILD_DIR   the build folder (default build/win64-zip)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh core win32 packaging

build=${VELKIN_BUILD_DIR:-build/win64-zip}
cmake --preset win64 -B "$build" -DVELKIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
name=Velkin-$version-win64
program=$build/src/frontends/win32
stage=$build/zip/$name
rm -rf "$build/zip" && mkdir -p "$stage"
cp "$program/Velkin.exe" "$program/alarm.wav" "$stage/"
# Notepad on older Windows wants CR LF line ends.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"

zip_path=$root/$build/$name.zip
rm -f "$zip_path"
(cd "$build/zip" && zip -q -r -X "$zip_path" "$name")
echo "$zip_path"
