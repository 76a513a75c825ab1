#!/usr/bin/env bash
# An upgrade under Wine: the previous release's installer with the start at
# logon, its program run once so that it writes its profile, then this
# release's installer over it, silently and without /AUTOSTART. The profile
# comes through byte for byte, there is one Uninstall entry and it names the
# new version, the start at logon is kept, the new program is the one
# installed and starts; the uninstaller then takes away every file and key
# either installer added and leaves the profile.
#   upgrade.sh WINE_RUN PREFIX SETUP_EXE PROBE_EXE PREVIOUS_SETUP_EXE VERSION
set -uo pipefail
wine_run=$1 prefix=$2 setup=$3 probe=$4 previous=$5 version=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=release-common.sh
. "$here/release-common.sh"
if [ ! -f "$previous" ]; then
  echo "SKIP: no installer of the previous release ($previous): the source is no git checkout with its commit"
  rm -rf "$work"
  exit 77
fi

uninstall_root='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_key="$uninstall_root\\Velkin"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
folder_win='C:\users\'"$(run cmd /c echo %USERNAME% | tr -d '\r')"'\AppData\Local\Programs\Velkin'
folder=$(linux_path "$folder_win")
user_dir=$(linux_path "$(run cmd /c echo %USERPROFILE% | tr -d '\r')")
stage=${setup%-setup.exe}

remove_install() {
  rm -rf "$folder" "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Varez Velkin.lnk"
  run reg delete "$uninstall_key" /f >/dev/null 2>&1
  run reg delete "$run_key" /v Velkin /f >/dev/null 2>&1
  run reg delete "$profile_key" /f >/dev/null 2>&1
}
trap 'cleanup_app; remove_install; rm -rf "$work"' EXIT
remove_install
# The per-user programs folder the installer puts Velkin's folder in is the
# system's, shared with other programs: an uninstaller leaves it, so it is
# there before the snapshot, as any earlier per-user install leaves it.
mkdir -p "${folder%/*}"

# The user's files before anything is installed (the temporary folders, where
# the uninstaller runs from a copy of itself, aside).
user_files() {
  (cd "$user_dir" && find . \( -path ./Temp -o -path ./AppData/Local/Temp \) -prune -o -print |
    LC_ALL=C sort)
}
user_files >"$work/files-before.txt"
registry_value() { run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
velkin_entries() {
  run reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' | grep -c 'DisplayName *REG_SZ *Varez Velkin'
}

echo "--- the previous release, installed with /AUTOSTART"
run "$previous" /S /AUTOSTART || fail "the previous installer ended with $?"
[ -f "$folder/Velkin.exe" ] || fail "the previous release installed no Velkin.exe"
old_version=$(registry_value "$uninstall_key" DisplayVersion)
[ -n "$old_version" ] || fail "the previous release wrote no DisplayVersion"
run_value=$(registry_value "$run_key" Velkin)
[ "$run_value" = "\"$folder_win\\Velkin.exe\" /m" ] || fail "the previous release set no start at logon: '$run_value'"
starts_and_saves "$folder_win\\Velkin.exe"
run reg export "$profile_key" "$(run winepath -w "$work/profile-before.reg" | tr -d '\r')" /y >/dev/null ||
  fail "cannot export the profile"
echo "previous release $old_version installed; its program saved its profile"

echo "--- this release over it"
run "$setup" /S || fail "the installer ended with $?"
run reg export "$profile_key" "$(run winepath -w "$work/profile-after.reg" | tr -d '\r')" /y >/dev/null ||
  fail "the profile is gone after the upgrade"
cmp -s "$work/profile-before.reg" "$work/profile-after.reg" ||
  fail "the profile changed in the upgrade: $(diff "$work/profile-before.reg" "$work/profile-after.reg" | tr -d '\r' | head -20)"
entries=$(velkin_entries)
[ "$entries" = 1 ] || fail "$entries Uninstall entries for Velkin after the upgrade, not one"
new_version=$(registry_value "$uninstall_key" DisplayVersion)
[ "$new_version" = "$version" ] || fail "the Uninstall entry names version '$new_version', not $version"
[ "$new_version" != "$old_version" ] || fail "the upgrade kept the previous version number $old_version"
[ "$(registry_value "$run_key" Velkin)" = "$run_value" ] || fail "the start at logon was not kept"
cmp -s "$folder/Velkin.exe" "$stage/Velkin.exe" || fail "the installed Velkin.exe is not this release's"
shows_help "$folder_win\\Velkin.exe"
echo "upgraded from $old_version to $new_version: profile byte-identical, one Uninstall entry, start at logon kept"

echo "--- silent uninstall"
uninstalls "$folder_win" "$folder"
user_files >"$work/files-after.txt"
cmp -s "$work/files-before.txt" "$work/files-after.txt" ||
  fail "left in the user's folder: $(diff "$work/files-before.txt" "$work/files-after.txt" | grep '^[<>]')"
[ "$(velkin_entries)" = 0 ] || fail "an Uninstall entry is left"
run reg query "$run_key" /v Velkin >/dev/null 2>&1 && fail "the Run value is left"
run reg query "$profile_key\\Settings" /v Version >/dev/null 2>&1 || fail "the uninstaller took the profile"
echo "uninstalled: no file, shortcut or key of either release left; the profile kept"
echo "PASS"
