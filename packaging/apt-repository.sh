#!/usr/bin/env bash
# Writes a signed APT repository holding the given .deb packages into
# OUT_DIR, to be published at URL:
#   pool/main/v/PACKAGE/*.deb
#   dists/stable/main/binary-amd64/Packages{,.gz,.xz}
#   dists/stable/Release, InRelease, Release.gpg   signed with KEY
#   velkin-archive-keyring.gpg   KEY's public part, for Signed-By
#   velkin.sources               the deb822 entry that names it
# One suite, stable, for every Debian release the packages install on.
#   apt-repository.sh OUT_DIR URL KEY DEB...
# The indexes are apt-ftparchive's; Release's Date is the commit's
# (SOURCE_DATE_EPOCH), and every file is the same on each rebuild.
set -euo pipefail
out=$1 url=${2%/} key=$3
shift 3
: "${SOURCE_DATE_EPOCH:?apt-repository: SOURCE_DATE_EPOCH is not set}"
here=$(cd "$(dirname "$0")" && pwd)
suite=stable component=main arch=amd64
# Where the user puts the keyring: the folder apt leaves to the machine's
# own administrator (sources.list(5)).
keyring_path=/etc/apt/keyrings/velkin-archive-keyring.gpg

rm -rf "$out"
mkdir -p "$out"
cd "$out"
indexes=dists/$suite/$component/binary-$arch
mkdir -p "$indexes"
# One folder a package, each indexed alone and in the order of their names:
# the Packages file does not depend on the order the file system lists them.
: >"$indexes/Packages"
for deb in $(printf '%s\n' "$@" | LC_ALL=C sort); do
  name=$(dpkg-deb -f "$deb" Package)
  pool=pool/$component/${name:0:1}/$name
  mkdir -p "$pool"
  cp "$deb" "$pool/"
done
for pool in $(find pool -mindepth 3 -maxdepth 3 -type d | LC_ALL=C sort); do
  apt-ftparchive --quiet=2 packages "$pool" >>"$indexes/Packages"
done
[ -s "$indexes/Packages" ] || { echo "apt-repository: no package indexed" >&2; exit 1; }
# gzip without a name or time; xz in one thread, the same on every release.
gzip -9 -n -c "$indexes/Packages" >"$indexes/Packages.gz"
xz -9 -T1 -c "$indexes/Packages" >"$indexes/Packages.xz"

apt-ftparchive --quiet=2 \
  -o APT::FTPArchive::Release::Origin=Velkin \
  -o APT::FTPArchive::Release::Label=Velkin \
  -o APT::FTPArchive::Release::Suite=$suite \
  -o APT::FTPArchive::Release::Codename=$suite \
  -o APT::FTPArchive::Release::Architectures=$arch \
  -o APT::FTPArchive::Release::Components=$component \
  -o "APT::FTPArchive::Release::Description=Velkin, the countdown and alarm utility" \
  -o "APT::FTPArchive::Release::Date=$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")" \
  release "dists/$suite" >.Release
mv .Release "dists/$suite/Release"
"$here/openpgp-sign.sh" clear "$key" "dists/$suite/Release" "dists/$suite/InRelease"
"$here/openpgp-sign.sh" detach "$key" "dists/$suite/Release" "dists/$suite/Release.gpg"

# Only the key itself and its own latest self-signatures: what apt needs.
gpg --batch --export --export-options export-minimal "$key" >velkin-archive-keyring.gpg
[ -s velkin-archive-keyring.gpg ] || { echo "apt-repository: cannot export the public key $key" >&2; exit 1; }
cat >velkin.sources <<EOF
Types: deb
URIs: $url/
Suites: $suite
Components: $component
Architectures: $arch
Signed-By: $keyring_path
EOF
