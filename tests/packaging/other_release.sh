#!/bin/sh
# Builds the .deb packages of BUILD_DIR and asks apt, without changing
# anything, whether they would install in the Debian root ROOT (another
# release, with the program's libraries installed): every dependency must be
# met there by an installed package. The release is built on Debian 12 and
# must install on Debian 13 as well.
#   other_release.sh BUILD_DIR ROOT
# Exits 77 (skipped) when no ROOT is given or it holds no dpkg database.
set -eu
build=$1 root=${2:-}
if [ -z "$root" ] || [ ! -f "$root/var/lib/dpkg/status" ]; then
  echo "skipped: no Debian root of another release (VELKIN_OTHER_RELEASE_ROOT) to try the packages in"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
release=$(. "$root/etc/os-release" && echo "$PRETTY_NAME")
# The root's own state and configuration; apt's caches in a folder of ours,
# and no lock taken in the root.
if ! apt-get -s -o Dir="$root" -o Dir::State::status="$root/var/lib/dpkg/status" \
    -o Dir::Cache="$work/cache" -o Debug::NoLocking=1 \
    install "$work"/debs/*.deb >"$work/apt.log" 2>&1; then
  echo "FAIL: the packages would not install on $release:"
  cat "$work/apt.log"
  exit 1
fi
grep '^Inst ' "$work/apt.log"
echo "ok: every dependency is met on $release"
