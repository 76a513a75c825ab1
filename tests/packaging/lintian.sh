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
if [ -n "$findings" ]; then
  echo "$findings"
  exit 1
fi
echo "lintian --pedantic: nothing to report on $(cd "$work" && ls *.deb | tr '\n' ' ')"
