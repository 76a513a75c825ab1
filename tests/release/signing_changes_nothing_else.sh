#!/usr/bin/env bash
# The unsigned release (reproducible.sh) carries no signature at all, and
# the signed one (signed.sh) of the same commit differs from it only by the
# signatures: the .debs and the source tarball are the same files, and the
# zip holds the same files but for Velkin.exe, which is the same program
# once its signature is taken off.
#   signing_changes_nothing_else.sh WORK
set -uo pipefail
work=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"
plain=$work/unsigned/out signed=$work/signed/out
[ -d "$plain" ] && [ -d "$signed" ] || fail "the unsigned and the signed release are not both built"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

[ -e "$plain/SHA256SUMS.asc" ] && fail "the release is signed with no key given"
for file in "$plain"/*.zip "$plain"/*-setup.exe; do
  case $file in
    *.zip) unzip -q "$file" -d "$scratch/plain" && program=$(ls "$scratch"/plain/*/Velkin.exe) ;;
    *) program=$file ;;
  esac
  osslsigncode extract-signature -in "$program" -out "$scratch/signature" >/dev/null 2>&1 &&
    fail "$(basename "$program") is signed with no certificate given"
done
echo "without keys: no SHA256SUMS.asc, no Authenticode signature"

for file in "$plain"/*.deb "$plain"/*.tar.xz; do
  cmp "$file" "$signed/$(basename "$file")" || fail "signing changed $(basename "$file")"
done
unzip -q "$signed"/*.zip -d "$scratch/signed"
exe=$(ls "$scratch"/signed/*/Velkin.exe)
osslsigncode remove-signature -in "$exe" -out "$scratch/stripped.exe" >/dev/null ||
  fail "cannot take the signature off the signed Velkin.exe"
mv "$scratch/stripped.exe" "$exe"
diff -r "$scratch/plain" "$scratch/signed" || fail "the signed zip holds other files than the unsigned one"
echo "with keys: the same .debs and tarball; the same zip but for Velkin.exe's signature"
echo "PASS"
