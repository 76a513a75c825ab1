#!/usr/bin/env bash
# Builds everything a release ships into one folder, with a SHA256SUMS file:
#   velkin_VERSION_amd64.deb, velkin-autostart_VERSION_all.deb,
#   Velkin-VERSION-win64.zip, Velkin-VERSION-win64-setup.exe,
#   velkin-VERSION.tar.xz (the source of the commit checked out), and, when
#   VELKIN_HOMEPAGE is set, screenshots/ for the AppStream entries, which
#   point at HOMEPAGE/screenshots/: publish the folder at that address.
# Usage: scripts/release.sh [OUT_DIR]          (default build/release)
#   VELKIN_HOMEPAGE   the project's public address, e.g. https://host/velkin
# Installs its build tools first (sudo when not root), like scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-build/release}")
scripts/install-deps.sh core qt packaging win32 release

version=$(sed -nE 's/^project\(Velkin VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
git diff --quiet HEAD -- 2>/dev/null ||
  echo "release: the work tree has changes that are not committed; the source tarball holds the commit only" >&2
[ -n "${VELKIN_HOMEPAGE:-}" ] ||
  echo "release: VELKIN_HOMEPAGE is not set: the packages name no homepage and show no screenshots" >&2

rm -rf "$out"
mkdir -p "$out"

echo "--- Debian packages"
rm -rf build/release-deb
for deb in $(VELKIN_BUILD_DIR=build/release-deb VELKIN_HOMEPAGE=${VELKIN_HOMEPAGE:-} packaging/make-deb.sh); do
  cp "$deb" "$out/"
done

echo "--- Windows zip and installer"
rm -rf build/release-win64
for file in $(VELKIN_BUILD_DIR=build/release-win64 packaging/make-windows.sh); do
  cp "$file" "$out/"
done

echo "--- source tarball"
git -C "$root" archive --format=tar --prefix="velkin-$version/" HEAD | xz -9 >"$out/velkin-$version.tar.xz"

if [ -n "${VELKIN_HOMEPAGE:-}" ]; then
  mkdir -p "$out/screenshots"
  cp docs/screenshots/dialog.png docs/screenshots/tray-menu.png "$out/screenshots/"
fi

(cd "$out" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
echo "--- $out"
cat "$out/SHA256SUMS"
