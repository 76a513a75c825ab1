#!/usr/bin/env bash
# Builds the per-user installer of the previous release from its commit, for
# the upgrade test: the commit's tree (git archive) is configured like
# packaging/make-windows.sh does, without tests, in a folder of its own, and
# its setup.exe is copied to OUT. Built once per build folder. Its source
# predates -fno-declone-ctor-dtor in src/frontends/win32/CMakeLists.txt,
# without which GCC 16's mingw-w64 does not link Velkin.exe (the unified
# std::string constructors libstdc++.a lacks): the flag is given to its whole
# build here, where every GCC takes it.
#   build-previous-installer.sh SOURCE_DIR COMMIT WORK_DIR OUT
# When SOURCE_DIR is no git checkout holding COMMIT (a source tarball, a
# shallow clone), OUT is not written and the upgrade test says so and skips.
set -euo pipefail
source_dir=$1 commit=$2 work=$3 out=$4

if ! git -C "$source_dir" cat-file -e "$commit^{commit}" 2>/dev/null; then
  echo "build-previous-installer: commit $commit is not in $source_dir; the upgrade test will skip" >&2
  rm -f "$out"
  exit 0
fi
rm -rf "$work"
mkdir -p "$work/src"
git -C "$source_dir" archive "$commit" | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELKIN_BUILD_QT=OFF -DVELKIN_BUILD_WIN32=ON \
  -DVELKIN_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS=-fno-declone-ctor-dtor >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --target velkin_windows_installer >"$work/build.log" ||
  { tail -40 "$work/build.log" >&2; exit 1; }
setup=$(find "$work/build/packaging" -maxdepth 1 -name 'Velkin-*-win64-setup.exe' | head -1)
[ -n "$setup" ] || { echo "build-previous-installer: no installer built from $commit" >&2; exit 1; }
cp "$setup" "$out"
# Only the installer is kept: the tree and its build are 30 MB.
rm -rf "$work/src" "$work/build"
