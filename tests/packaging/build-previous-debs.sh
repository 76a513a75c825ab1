#!/usr/bin/env bash
# Builds the .deb packages of the previous release from its commit, for the
# upgrade test: the commit's tree (git archive) is configured without tests,
# in a folder of its own, and its packages are copied to OUT_DIR. Built once
# per build folder and commit.
#   build-previous-debs.sh SOURCE_DIR COMMIT WORK_DIR OUT_DIR
# Where that cannot be done, OUT_DIR holds no package but a file `why` that
# the upgrade test prints: SOURCE_DIR is no git checkout holding COMMIT (a
# source tarball, a shallow clone), or the commit does not build on this
# release (1.0.0.2 predates Qt 6.8).
set -euo pipefail
source_dir=$1 commit=$2 work=$3 out=$4

unbuilt() {
  mkdir -p "$out"
  echo "$1" >"$out/why"
  echo "build-previous-debs: $1; the upgrade test starts from a copy of this build instead" >&2
  rm -rf "$work"
  exit 0
}
if ! git -C "$source_dir" cat-file -e "$commit^{commit}" 2>/dev/null; then
  rm -rf "$out"
  unbuilt "commit $commit is not in $source_dir"
fi
# What was made from this commit before, packages or the reason there are none.
if [ "$(cat "$out/commit" 2>/dev/null)" = "$commit" ]; then
  echo "build-previous-debs: made from $commit before: $(cd "$out" && ls)"
  exit 0
fi
rm -rf "$out" "$work"
mkdir -p "$out" "$work/src"
echo "$commit" >"$out/commit"
git -C "$source_dir" archive "$commit" | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELKIN_BUILD_QT=ON -DVELKIN_BUILD_TESTS=OFF >"$work/configure.log" 2>&1 ||
  unbuilt "commit $commit does not configure here: $(tail -3 "$work/configure.log" | tr '\n' ' ')"
cmake --build "$work/build" >"$work/build.log" 2>&1 ||
  unbuilt "commit $commit does not build here: $(grep -m1 'error' "$work/build.log")"
cpack -G DEB --config "$work/build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
cp "$work/packages/"*.deb "$out/"
echo "build-previous-debs: built from $commit: $(cd "$out" && ls ./*.deb)"
# Only the packages are kept: the tree and its build are 30 MB.
rm -rf "$work"
