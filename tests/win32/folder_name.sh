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

# folder | arguments | what the user must see
cases=(
  "jean-marc||shown"
  "plain||shown"
  "plain|/m|hidden"
  "jean-marc|-M|hidden"
  "My Velkin-main||shown"
  "My Velkin-main|/m|hidden"
)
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
  for _ in $(seq 200); do run "$probe" hidden "Varez Velkin" >/dev/null && break
    run "$probe" wait "Varez Velkin" 0 >/dev/null && break; sleep 0.1; done
  seen=hidden
  # Long enough for a hold whose timer fires late on a loaded machine.
  run "$probe" wait "Varez Velkin" 4000 && seen=shown
  printf '%-16s %-10s %-8s %s\n' "$folder" "${args:-(none)}" "$expected" "$seen"
  [ "$seen" = "$expected" ] || failed=1
  end_app
done
run reg delete "$key" /f >/dev/null 2>&1
[ -z "$failed" ] || fail "a folder's name or the switches were read wrongly"
echo "PASS"
