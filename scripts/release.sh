#!/usr/bin/env bash
# Builds everything a release ships into one folder, with a SHA256SUMS file:
#   velkin_VERSION_amd64.deb, velkin-autostart_VERSION_all.deb,
#   Velkin-VERSION-win64.zip, Velkin-VERSION-win64-setup.exe,
#   velkin-VERSION.tar.xz (the source of the commit checked out), and, when
#   VELKIN_HOMEPAGE is set, screenshots/ for the AppStream entries, which
#   point at HOMEPAGE/screenshots/: publish the folder at that address.
# Every file is the same, byte for byte, each time the same commit is built
# on the same Debian release, whatever the folder, clock, zone, locale,
# umask, user, host or number of cores: the build's time is the commit's.
# Usage: scripts/release.sh [OUT_DIR]          (default build/release)
#   VELKIN_HOMEPAGE   the project's public address, e.g. https://host/velkin;
#                     with it, also winget/, the winget manifests of the
#                     installer, published at HOMEPAGE/
#   VELKIN_APT_URL    where apt/ is published (default HOMEPAGE/apt)
# Signing, each only when given (nothing is signed without it):
#   VELKIN_GPG_KEY    an OpenPGP key of gpg's key ring: SHA256SUMS.asc, a
#                     detached signature of SHA256SUMS; and apt/, a signed
#                     APT repository of both .debs with the key's public
#                     part and the velkin.sources that names it (not listed
#                     in SHA256SUMS: apt checks it by its own signatures)
#   VELKIN_AUTHENTICODE_PKCS12, VELKIN_AUTHENTICODE_PASSWORD
#                     a PKCS#12 file (certificate and key) and its password:
#                     Velkin.exe, the installer and the uninstaller it
#                     writes are signed before they are hashed
#   VELKIN_TIMESTAMP_URL  an RFC 3161 time-stamp server for those signatures
# The Authenticode signatures are also kept apart, in
# Velkin-VERSION-win64-signatures.tar; given that file of a published
# release instead of a certificate, a rebuild puts them back:
#   VELKIN_AUTHENTICODE_SIGNATURES  that file: the rebuild is the published
#                     release, byte for byte, or fails where it is not
# Installs its build tools first (sudo when not root), like scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-build/release}")
scripts/install-deps.sh core qt packaging win32 release

# What may differ from one build machine to the next is fixed here; the
# time of the build is the commit's, whatever the caller's environment says.
umask 022
export TZ=UTC LC_ALL=C.UTF-8
unset LANGUAGE
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

version=$(sed -nE 's/^project\(Velkin VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
git diff --quiet HEAD -- 2>/dev/null ||
  echo "release: the work tree has changes that are not committed; the source tarball holds the commit only" >&2
[ -n "${VELKIN_HOMEPAGE:-}" ] ||
  echo "release: VELKIN_HOMEPAGE is not set: the packages name no homepage and show no screenshots, and no winget manifest is written" >&2
if [ -n "${VELKIN_GPG_KEY:-}" ]; then
  gpg --batch --list-secret-keys "$VELKIN_GPG_KEY" >/dev/null ||
    { echo "release: gpg has no secret key for VELKIN_GPG_KEY ($VELKIN_GPG_KEY)" >&2; exit 1; }
else
  echo "release: VELKIN_GPG_KEY is not set: SHA256SUMS is not signed, and no APT repository is signed or written" >&2
fi
homepage=${VELKIN_HOMEPAGE:-}
homepage=${homepage%/}
apt_url=${VELKIN_APT_URL:-${homepage:+$homepage/apt}}
[ -z "${VELKIN_GPG_KEY:-}" ] || [ -n "$apt_url" ] ||
  echo "release: neither VELKIN_APT_URL nor VELKIN_HOMEPAGE is set: no APT repository is written" >&2
signatures=$root/build/release-signatures
rm -rf "$signatures"
unset VELKIN_SIGNATURES_IN VELKIN_SIGNATURES_OUT
if [ -n "${VELKIN_AUTHENTICODE_PKCS12:-}" ]; then
  [ -z "${VELKIN_AUTHENTICODE_SIGNATURES:-}" ] ||
    { echo "release: give VELKIN_AUTHENTICODE_PKCS12 or VELKIN_AUTHENTICODE_SIGNATURES, not both" >&2; exit 1; }
  [ -r "$VELKIN_AUTHENTICODE_PKCS12" ] ||
    { echo "release: cannot read VELKIN_AUTHENTICODE_PKCS12 ($VELKIN_AUTHENTICODE_PKCS12)" >&2; exit 1; }
  export VELKIN_AUTHENTICODE_PKCS12 VELKIN_AUTHENTICODE_PASSWORD=${VELKIN_AUTHENTICODE_PASSWORD:-}
  mkdir -p "$signatures"
  export VELKIN_SIGNATURES_OUT=$signatures
elif [ -n "${VELKIN_AUTHENTICODE_SIGNATURES:-}" ]; then
  mkdir -p "$signatures"
  tar -xf "$VELKIN_AUTHENTICODE_SIGNATURES" -C "$signatures" ||
    { echo "release: cannot read VELKIN_AUTHENTICODE_SIGNATURES ($VELKIN_AUTHENTICODE_SIGNATURES)" >&2; exit 1; }
  export VELKIN_SIGNATURES_IN=$signatures
  echo "release: the Windows programs get the signatures of $VELKIN_AUTHENTICODE_SIGNATURES" >&2
else
  echo "release: VELKIN_AUTHENTICODE_PKCS12 is not set: the Windows programs are not signed" >&2
fi

rm -rf "$out"
mkdir -p "$out"

echo "--- Debian packages"
rm -rf build/release-deb
# Each list is taken whole first: a failed build ends the release here.
debs=$(VELKIN_BUILD_DIR=build/release-deb VELKIN_HOMEPAGE=${VELKIN_HOMEPAGE:-} packaging/make-deb.sh)
for deb in $debs; do
  cp "$deb" "$out/"
done

echo "--- Windows zip and installer"
rm -rf build/release-win64
windows=$(VELKIN_BUILD_DIR=build/release-win64 VELKIN_HOMEPAGE=${VELKIN_HOMEPAGE:-} packaging/make-windows.sh)
for file in $windows; do
  cp "$file" "$out/"
done
if [ -n "${VELKIN_SIGNATURES_OUT:-}" ]; then
  tar -C "$signatures" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=0644 --format=ustar -cf "$out/Velkin-$version-win64-signatures.tar" \
    Velkin.exe.p7s Uninstall.exe.p7s setup.exe.p7s
elif [ -n "${VELKIN_SIGNATURES_IN:-}" ]; then
  cp "$VELKIN_AUTHENTICODE_SIGNATURES" "$out/Velkin-$version-win64-signatures.tar"
fi

echo "--- source tarball"
# The tar's times are the commit's; the modes and line ends are git's own,
# whatever the caller's git configuration says; xz in one thread, whose
# output is the same on every xz release.
git -C "$root" -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf \
  archive --format=tar --prefix="velkin-$version/" HEAD | xz -9 -T1 >"$out/velkin-$version.tar.xz"

if [ -n "${VELKIN_HOMEPAGE:-}" ]; then
  mkdir -p "$out/screenshots"
  cp docs/screenshots/dialog.png docs/screenshots/tray-menu.png "$out/screenshots/"
fi

if [ -n "$homepage" ]; then
  echo "--- winget manifests"
  packaging/windows/winget-manifests.sh "$out/winget" "$out/Velkin-$version-win64-setup.exe" \
    "$homepage/Velkin-$version-win64-setup.exe" "$version" "$homepage"
fi

if [ -n "${VELKIN_GPG_KEY:-}" ] && [ -n "$apt_url" ]; then
  echo "--- APT repository, for $apt_url"
  packaging/apt-repository.sh "$out/apt" "$apt_url" "$VELKIN_GPG_KEY" "$out"/*.deb
fi

find "$out" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
(cd "$out" && find . -path ./apt -prune -o -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs -d '\n' sha256sum >SHA256SUMS)
if [ -n "${VELKIN_GPG_KEY:-}" ]; then
  packaging/openpgp-sign.sh detach "$VELKIN_GPG_KEY" "$out/SHA256SUMS" "$out/SHA256SUMS.asc"
fi
find "$out" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
echo "--- $out"
cat "$out/SHA256SUMS"
