#!/usr/bin/env bash
# The real Velkin.exe under Wine as a screen-reader user meets it: every
# control's name, role and value read through oleacc from another process,
# then a keyboard-only walk (SendInput) heard the same way.
#   screen_reader.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE SCREEN_READER_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4 reader=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-desktop.sh
. "$here/wine-desktop.sh"

start_display_if_none

run reg delete "$key" /f >/dev/null 2>&1
run "$velkin" &
app=$!
run "$probe" wait "Varez Velkin" 20000 || fail "no dialog"

echo "--- every control read from another process, with a countdown of 5 minutes running"
run "$probe" set-text "Varez Velkin" 1003 5 || fail "cannot type the minutes"
run "$probe" press "Varez Velkin" 1005 || fail "cannot start the countdown"
status=0
run "$reader" names "Varez Velkin" || status=1

echo "--- the keyboard alone"
run "$reader" walk "Varez Velkin" || status=1

run "$probe" press "Varez Velkin" 131
wait $app; ended=$?
app=
[ $ended -eq 0 ] || fail "Velkin ended with $ended"
run reg delete "$key" /f >/dev/null 2>&1
[ $status -eq 0 ] || fail "see above"
echo "PASS"
