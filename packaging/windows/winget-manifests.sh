#!/usr/bin/env bash
# Writes the winget manifests of the Windows installer SETUP_EXE, published
# at URL, into OUT_DIR: Tandrel.Velkin.yaml (version),
# Tandrel.Velkin.installer.yaml and Tandrel.Velkin.locale.en-US.yaml
# (default locale), schema 1.12.0.
#   winget-manifests.sh OUT_DIR SETUP_EXE URL VERSION HOMEPAGE
# The names winget matches the installed program by (the Uninstall entry's
# key, display name and publisher) are read from velkin.nsi, which writes
# them; the release date is the commit's (SOURCE_DATE_EPOCH).
set -euo pipefail
out=$1 setup=$2 url=$3 version=$4 homepage=${5%/}
: "${SOURCE_DATE_EPOCH:?winget-manifests: SOURCE_DATE_EPOCH is not set}"
nsi=$(cd "$(dirname "$0")" && pwd)/velkin.nsi
id=Tandrel.Velkin schema=1.12.0

define() { sed -n "s/^!define $1 \"\(.*\)\"$/\1/p" "$nsi"; }
uninstall_key=$(define UNINSTALL_KEY)
product_code=${uninstall_key##*\\}
display_name=$(define NAME)
publisher=$(sed -n 's/^ *WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "\(.*\)"$/\1/p' "$nsi")
for value in "$product_code" "$display_name" "$publisher"; do
  [ -n "$value" ] || { echo "winget-manifests: cannot read the Uninstall entry's names from $nsi" >&2; exit 1; }
done
sha256=$(sha256sum "$setup" | cut -d' ' -f1 | tr a-f A-F)
date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)

rm -rf "$out"
mkdir -p "$out"
header() { echo "# yaml-language-server: \$schema=https://aka.ms/winget-manifest.$1.$schema.schema.json"; echo; }
{
  header version
  echo "PackageIdentifier: $id"
  echo "PackageVersion: $version"
  echo "DefaultLocale: en-US"
  echo "ManifestType: version"
  echo "ManifestVersion: $schema"
} >"$out/$id.yaml"
# The installer is NSIS, for the user alone; /S is its silent switch
# (NSIS shows no progress when silent). winget finds the installed program
# by the Uninstall entry's key, ProductCode.
{
  header installer
  echo "PackageIdentifier: $id"
  echo "PackageVersion: $version"
  echo "InstallerType: nullsoft"
  echo "Scope: user"
  echo "InstallModes:"
  echo "- interactive"
  echo "- silent"
  echo "InstallerSwitches:"
  echo "  Silent: /S"
  echo "  SilentWithProgress: /S"
  echo "UpgradeBehavior: install"
  echo "ProductCode: $product_code"
  echo "ReleaseDate: $date"
  echo "AppsAndFeaturesEntries:"
  echo "- DisplayName: $display_name"
  echo "  Publisher: $publisher"
  echo "  DisplayVersion: $version"
  echo "  ProductCode: $product_code"
  echo "Installers:"
  echo "- Architecture: x64"
  echo "  InstallerUrl: $url"
  echo "  InstallerSha256: $sha256"
  echo "ManifestType: installer"
  echo "ManifestVersion: $schema"
} >"$out/$id.installer.yaml"
{
  header defaultLocale
  echo "PackageIdentifier: $id"
  echo "PackageVersion: $version"
  echo "PackageLocale: en-US"
  echo "Publisher: $publisher"
  echo "PackageName: $display_name"
  echo "PackageUrl: $homepage"
  echo "License: MIT"
  echo "ShortDescription: A countdown and alarm utility in the notification area"
  echo "Moniker: velkin"
  echo "ManifestType: defaultLocale"
  echo "ManifestVersion: $schema"
} >"$out/$id.locale.en-US.yaml"
