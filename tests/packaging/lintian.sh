#!/bin/sh
# Builds the .deb packages of BUILD_DIR and checks them with lintian,
# pedantic tags included. Any line is a finding; an accepted one needs an
# override with its reason in the package.
#   lintian.sh BUILD_DIR
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
# lintian warns on stderr that it runs as root; only its findings count.
findings=$(lintian --pedantic "$work"/*.deb 2>/dev/null) || true
# A build without a homepage names none, and AppStream 1.0 warns of that
# (packaging_metainfo checks it is the entry's only finding); lintian 2.117
# and later pass the warning on.
if [ -z "$(dpkg-deb -f "$work"/velkin_*.deb Homepage)" ]; then
  findings=$(echo "$findings" | grep -v '^W: velkin: appstream-metadata-validation-failed ' || true)
fi
if [ -n "$findings" ]; then
  echo "$findings"
  exit 1
fi
echo "lintian --pedantic: nothing to report on $(cd "$work" && ls *.deb | tr '\n' ' ')"
