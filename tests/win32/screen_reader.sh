#!/usr/bin/env bash
# The real Velkin.exe under Wine as a screen-reader user meets it: every
# control's name, role and value read through oleacc from another process
# (names), then a keyboard-only walk (SendInput) heard the same way (walk);
# or the names through UI Automation (uia), skipped (77) where there is none.
#   screen_reader.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE SCREEN_READER_EXE [STEP...]
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4 reader=$5
shift 5
steps=("$@")
[ $# -gt 0 ] || steps=(names walk)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-desktop.sh
. "$here/wine-desktop.sh"

start_display_if_none

run reg delete "$key" /f >/dev/null 2>&1
run "$velkin" &
app=$!
run "$probe" wait "Varez Velkin" 20000 || fail "no dialog"

# The names are read with a countdown of 5 minutes running.
run "$probe" set-text "Varez Velkin" 1003 5 || fail "cannot type the minutes"
run "$probe" press "Varez Velkin" 1005 || fail "cannot start the countdown"
status=0 skipped=0
for step in "${steps[@]}"; do
  case $step in
    names) echo "--- every control read from another process through oleacc" ;;
    uia) echo "--- every control read from another process through UI Automation" ;;
    walk) echo "--- the keyboard alone" ;;
  esac
  run "$reader" "$step" "Varez Velkin"
  case $? in 0) ;; 77) skipped=1 ;; *) status=1 ;; esac
done

run "$probe" press "Varez Velkin" 131
wait $app; ended=$?
app=
[ $ended -eq 0 ] || fail "Velkin ended with $ended"
run reg delete "$key" /f >/dev/null 2>&1
[ $status -eq 0 ] || fail "see above"
[ $skipped -eq 0 ] || exit 77
echo "PASS"
