#!/usr/bin/env bash
# A folder's name is not a switch: Velkin.exe copied into folders whose names
# hold "-m" shows its dialog, and "/m" or "-m" after it still starts hidden
# in the tray. Wine writes the program's path into the command line as
# Windows would: unquoted, or quoted when it holds a space.
#   folder_name.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-desktop.sh
. "$here/wine-desktop.sh"

start_display_if_none
# "/m" hides the dialog only where a tray takes the icon.
start_tray_if_none
keep_wine_tray

# folder | arguments | what the user must see
cases=(
  "jean-marc||shown"
  "plain||shown"
  "plain|/m|hidden"
  "jean-marc|-M|hidden"
  "My Velkin-main||shown"
  "My Velkin-main|/m|hidden"
)
dialog_exists() { run "$probe" hidden "Varez Velkin" || run "$probe" wait "Varez Velkin" 0; }
failed=
printf '%-16s %-10s %-8s %s\n' folder arguments expected seen
for c in "${cases[@]}"; do
  IFS='|' read -r folder args expected <<<"$c"
  mkdir -p "$work/$folder"
  cp "$velkin" "$work/$folder/Velkin.exe"
  run reg delete "$key" /f >/dev/null 2>&1
  # shellcheck disable=SC2086  # no arguments at all when there are none
  run "$work/$folder/Velkin.exe" $args &
  app=$!
  # The dialog exists from the start; the hold keeps it hidden for 100 ms.
  wait_until 20 dialog_exists || fail "no dialog from $folder/Velkin.exe"
  if [ "$expected" = shown ]; then
    seen=hidden
    run "$probe" wait "Varez Velkin" 20000 && seen=shown
  else
    # Nothing must show it: the hold's end is not seen from outside, so the
    # test watches for a while, longer on a slower machine.
    seen=shown
    run "$probe" wait "Varez Velkin" 1000 || seen=hidden
  fi
  printf '%-16s %-10s %-8s %s\n' "$folder" "${args:-(none)}" "$expected" "$seen"
  [ "$seen" = "$expected" ] || failed=1
  end_app
done
run reg delete "$key" /f >/dev/null 2>&1
[ -z "$failed" ] || fail "a folder's name or the switches were read wrongly"
echo "PASS"
