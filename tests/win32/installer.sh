#!/usr/bin/env bash
# The per-user installer under Wine: a silent install with the start at
# logon, the shortcut, the Uninstall entry and the Run value in place, the
# installed program starts; the silent uninstall takes away every file and
# key the installer added, and leaves the user's Velkin profile.
#   installer.sh WINE_RUN PREFIX SETUP_EXE PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 setup=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=release-common.sh
. "$here/release-common.sh"

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkin'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
folder_win='C:\users\'"$(run cmd /c echo %USERNAME% | tr -d '\r')"'\AppData\Local\Programs\Velkin'
folder=$(linux_path "$folder_win")
shortcut=$(linux_path "$(run cmd /c echo %APPDATA% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Varez Velkin.lnk")
drive_c=$(linux_path 'C:\'); drive_c=${drive_c%/}

# A failed run leaves nothing for the next one.
remove_install() {
  rm -rf "$folder" "$shortcut"
  run reg delete "$uninstall_key" /f >/dev/null 2>&1
  run reg delete "$run_key" /v Velkin /f >/dev/null 2>&1
  run reg delete "$profile_key" /f >/dev/null 2>&1
}
trap 'cleanup_app; remove_install; rm -rf "$work"' EXIT
remove_install

# Everything the installer writes on the disk, outside the user's profile:
# what is newer than the mark, once a file written now is newer than it.
touch "$work/before"
ticked_past_mark() { touch "$work/now" && [ "$work/now" -nt "$work/before" ]; }
wait_until 5 ticked_past_mark || fail "the clock of the file system stands still"

echo "--- silent install with /AUTOSTART"
run "$setup" /S /AUTOSTART || fail "the installer ended with $?"
for f in Velkin.exe alarm.wav Velkin.html README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt Uninstall.exe; do
  [ -f "$folder/$f" ] || fail "not installed: $f"
done
/usr/bin/python3 "$(dirname "$here")/common/guide_links.py" "$folder/Velkin.html" || fail "the guide's links or pictures do not resolve where it is installed"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
ships_lean "$folder/Velkin.exe"
run reg query "$uninstall_key" | tr -d '\r' >"$work/uninstall.txt"
grep -q 'DisplayName *REG_SZ *Varez Velkin' "$work/uninstall.txt" || fail "no Uninstall entry"
grep -qF "UninstallString    REG_SZ    \"$folder_win\\Uninstall.exe\"" "$work/uninstall.txt" ||
  fail "the Uninstall entry names no uninstaller: $(cat "$work/uninstall.txt")"
run reg query "$run_key" /v Velkin | tr -d '\r' | grep -qF "\"$folder_win\\Velkin.exe\" /m" ||
  fail "no start at logon with /m"
run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkin' >/dev/null 2>&1 &&
  fail "the installer wrote to the machine's registry"
outside=$(find "$drive_c" -path "$drive_c/users" -prune -o -newer "$work/before" -type f -print)
[ -z "$outside" ] || fail "written outside the user's folder: $outside"
echo "installed into $folder_win; shortcut, Uninstall entry and Run value present"

echo "--- the installed program"
shows_help "$folder_win\\Velkin.exe"
starts_and_saves "$folder_win\\Velkin.exe"
echo "the installed Velkin.exe shows its help box, its dialog, and saves its profile"

echo "--- silent uninstall, while its own file is still held for a moment"
# As when the uninstaller that started the copy is still on its way out: the
# copy must wait for the file to be free, not leave it and its folder.
run "$probe" hold "$folder_win\\Uninstall.exe" 2000 "$(run winepath -w "$work/held" | tr -d '\r')" &
holder=$!
wait_until 20 test -e "$work/held" || fail "the uninstaller's file could not be held"
uninstalls "$folder_win" "$folder"
wait "$holder"
[ -e "$folder" ] && fail "left in the install folder: $(ls -A "$folder")"
[ -e "$shortcut" ] && fail "the shortcut is left"
run reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Uninstall entry is left"
run reg query "$run_key" /v Velkin >/dev/null 2>&1 && fail "the Run value is left"
run reg query "$profile_key\\Settings" /v Version >/dev/null 2>&1 || fail "the uninstaller took the profile"
run reg delete "$profile_key" /f >/dev/null 2>&1
echo "uninstalled: no file, shortcut or key left; the profile kept"
echo "PASS"
