#!/usr/bin/env bash
# The signed Windows programs of the signed release (signed.sh) still run
# under Wine: the zip's Velkin.exe starts; the installer installs, the
# Velkin.exe and the Uninstall.exe it writes carry the test certificate's
# signature, the installed program starts, and the uninstaller takes the
# install folder away.
#   signed_wine.sh WINE_RUN PREFIX WORK PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 signed=$3/signed probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../win32/release-common.sh
. "$here/../win32/release-common.sh"

cert=$signed/cert.pem
[ -f "$cert" ] || fail "no signed release in $signed (the test release_signed makes it)"
zip=$(ls "$signed"/out/Velkin-*-win64.zip)
setup=$(ls "$signed"/out/Velkin-*-win64-setup.exe)
folder_win='C:\users\'"$(run cmd /c echo %USERNAME% | tr -d '\r')"'\AppData\Local\Programs\Velkin'
folder=$(linux_path "$folder_win")
unpacked=$(linux_path 'C:\velkin-signed-zip')
remove_install() {
  [ -x "$folder/Uninstall.exe" ] && run "$folder_win\\Uninstall.exe" /S >/dev/null 2>&1
  rm -rf "$folder" "$unpacked"
  run reg delete "$profile_key" /f >/dev/null 2>&1
}
trap 'cleanup_app; remove_install; rm -rf "$work"' EXIT
remove_install

verified() {
  osslsigncode verify -CAfile "$cert" -in "$1" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt"; fail "$1 carries no good signature"; }
  grep -q 'Subject: /CN=Velkin release test' "$work/verify.txt" || fail "$1 is not signed by the test certificate"
  echo "$(basename "$1"): signature verified"
}

echo "--- the zip's Velkin.exe"
unzip -q "$zip" -d "$unpacked" || fail "cannot unpack $zip"
shows_help 'C:\velkin-signed-zip\'"$(basename "$zip" .zip)"'\Velkin.exe'
echo "the signed Velkin.exe from the zip starts"

echo "--- the installer"
verified "$setup"
run "$setup" /S || fail "the signed installer ended with $?"
verified "$folder/Velkin.exe"
verified "$folder/Uninstall.exe"
starts_and_saves "$folder_win\\Velkin.exe"
echo "the installed Velkin.exe starts and saves its profile"
uninstalls "$folder_win" "$folder"
[ -e "$folder" ] && fail "the signed uninstaller left: $(ls -A "$folder")"
echo "the signed uninstaller took the install folder away"
echo "PASS"
