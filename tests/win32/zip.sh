#!/usr/bin/env bash
# The Windows zip under Wine: unpacked into a folder of the user's, it holds
# the program, its sound, the README, the licence and the notices; the
# program is one small stripped file that needs only system DLLs, and the
# unpacked Velkin.exe shows its help box and its dialog.
#   zip.sh WINE_RUN PREFIX ZIP PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 zip=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=release-common.sh
. "$here/release-common.sh"
unpacked=
trap 'cleanup_app; rm -rf "$work" "$unpacked"' EXIT

documents=$(linux_path "$(run cmd /c echo %USERPROFILE% | tr -d '\r')\\Documents")
name=$(basename "$zip" .zip)
# The unpacked folder is removed before and after: it must be this prefix's
# own, not in a home folder that other builds' tests unpack into at once.
case "$(realpath -m "$documents")/" in
  "$(realpath -m "$prefix")"/*) ;;
  *) fail "the prefix's Documents folder is $(realpath -m "$documents"), outside the prefix" ;;
esac
unpacked=$documents/$name
rm -rf "$unpacked"
mkdir -p "$documents"
unzip -q "$zip" -d "$documents" || fail "cannot unpack $zip"
for f in Velkin.exe alarm.wav Velkin.html README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -f "$unpacked/$f" ] || fail "not in the zip: $f"
done
/usr/bin/python3 "$(dirname "$here")/common/guide_links.py" "$unpacked/Velkin.html" || fail "the guide's links or pictures do not resolve in the zip"
grep -q 'MIT License' "$unpacked/LICENSE.txt" || fail "LICENSE.txt holds no licence"
ships_lean "$unpacked/Velkin.exe"

run reg delete "$profile_key" /f >/dev/null 2>&1
exe="$(run cmd /c echo %USERPROFILE% | tr -d '\r')\\Documents\\$name\\Velkin.exe"
shows_help "$exe"
starts_and_saves "$exe"
run reg delete "$profile_key" /f >/dev/null 2>&1
echo "the unpacked Velkin.exe shows its help box and its dialog"
echo "PASS"
