#!/usr/bin/env bash
# The winget manifests of a release (the first one apt.sh built, which has
# a homepage) against the release's own installer: one package and version
# in all three files, the default locale's file there, the schema named
# alike, the installer's address in the release folder and its SHA-256, an
# NSIS installer; then, under Wine, the manifest's silent switch installs
# it without a window, for the user alone, and the Uninstall entry it
# writes is the one the manifest names (ProductCode, DisplayName,
# Publisher, DisplayVersion); the uninstaller takes the entry away.
#   winget_wine.sh WINE_RUN PREFIX WORK PROBE_EXE
# Exits 77 (skipped) where release_apt built no release.
# (`winget validate` would also check the files against the schema itself;
# it runs on Windows only.)
set -uo pipefail
wine_run=$1 prefix=$2 release=$3/apt/old-out probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../win32/release-common.sh
. "$here/../win32/release-common.sh"

manifests=$release/winget
if [ ! -d "$release" ]; then
  echo "skipped: no release built by release_apt in $release (it was skipped)"
  exit 77
fi
[ -d "$manifests" ] || fail "no winget manifests in $release"
id=Tandrel.Velkin
version_file=$manifests/$id.yaml installer_file=$manifests/$id.installer.yaml
# A top-level field of a manifest; FIELD may name an indented one ("  Silent").
field() { sed -n "s/^-\{0,1\} *$2: //p" "$1" | head -1; }
for file in "$version_file" "$installer_file"; do [ -f "$file" ] || fail "no $(basename "$file")"; done
locale=$(field "$version_file" DefaultLocale)
locale_file=$manifests/$id.locale.$locale.yaml
[ -f "$locale_file" ] || fail "no manifest for the default locale $locale"
[ "$(field "$locale_file" PackageLocale)" = "$locale" ] || fail "the default locale's file is for another locale"

version=$(sed -n 's/^velkin-\(.*\)\.tar\.xz$/\1/p' <(ls "$release"))
setup=$release/Velkin-$version-win64-setup.exe
[ -f "$setup" ] || fail "no installer in $release"
schema=$(field "$version_file" ManifestVersion)
for file in "$version_file" "$installer_file" "$locale_file"; do
  [ "$(field "$file" PackageIdentifier)" = "$id" ] || fail "$(basename "$file") names another package"
  [ "$(field "$file" PackageVersion)" = "$version" ] || fail "$(basename "$file") names another version"
  [ "$(field "$file" ManifestVersion)" = "$schema" ] || fail "$(basename "$file") is of another schema"
  type=$(field "$file" ManifestType)
  head -1 "$file" | grep -qF "winget-manifest.$type.$schema.schema.json" || fail "$(basename "$file") points at another schema"
done
url=$(field "$installer_file" InstallerUrl)
homepage=$(field "$locale_file" PackageUrl)
[ "$url" = "$homepage/$(basename "$setup")" ] || fail "the installer's address $url is not the release's $(basename "$setup")"
sha=$(sha256sum "$setup" | cut -d' ' -f1 | tr a-f A-F)
[ "$(field "$installer_file" InstallerSha256)" = "$sha" ] || fail "InstallerSha256 is not the installer's"
[ "$(field "$installer_file" InstallerType)" = nullsoft ] || fail "the installer type is not nullsoft"
grep -qa NullsoftInst "$setup" || fail "the installer is not an NSIS installer"
[ "$(field "$installer_file" Scope)" = user ] || fail "the scope is not user"
echo "one package $id $version in the three files (schema $schema); the installer's address and SHA-256 $sha"

uninstall_root='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
product_code=$(field "$installer_file" ProductCode)
[ -n "$product_code" ] || fail "no ProductCode"
folder_win='C:\users\'"$(run cmd /c echo %USERNAME% | tr -d '\r')"'\AppData\Local\Programs\Velkin'
folder=$(linux_path "$folder_win")
remove_install() {
  [ -x "$folder/Uninstall.exe" ] && run "$folder_win\\Uninstall.exe" /S >/dev/null 2>&1
  rm -rf "$folder"
  run reg delete "$uninstall_root\\$product_code" /f >/dev/null 2>&1
}
trap 'remove_install; rm -rf "$work"' EXIT
remove_install

echo "--- the manifest's silent install under Wine"
silent=$(field "$installer_file" "  Silent")
[ -n "$silent" ] || fail "no silent switch"
# A switch that is not silent would show the installer's window and wait.
# shellcheck disable=SC2086
timeout "$(awk -v k="${VELKIN_TEST_TIME_SCALE:-1}" 'BEGIN { print 60 * k }')" \
  "$wine_run" --prefix "$prefix" "$setup" $silent || fail "the installer with '$silent' did not end by itself with 0"
run reg query "$uninstall_root\\$product_code" | tr -d '\r' >"$work/entry.txt" ||
  fail "the install wrote no Uninstall entry named $product_code: $(run reg query "$uninstall_root" | tr -d '\r')"
cat "$work/entry.txt"
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" "$work/entry.txt"; }
for name in DisplayName Publisher DisplayVersion; do
  [ "$(value "$name")" = "$(field "$installer_file" "$name")" ] ||
    fail "the entry's $name '$(value "$name")' is not the manifest's '$(field "$installer_file" "$name")'"
done
[ "$(sed -n 's/^  ProductCode: //p' "$installer_file")" = "$product_code" ] ||
  fail "the Apps and Features entry names another ProductCode"
[ "$(value DisplayVersion)" = "$version" ] || fail "the entry's DisplayVersion is not $version"
run reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code" >/dev/null 2>&1 &&
  fail "the install wrote to the machine's registry: not a per-user install"
echo "the entry ${uninstall_root}\\$product_code names what the manifest does"

uninstalls "$folder_win" "$folder"
run reg query "$uninstall_root\\$product_code" >/dev/null 2>&1 && fail "the uninstaller left the Uninstall entry"
echo "the uninstaller took the entry away"
echo "PASS"
