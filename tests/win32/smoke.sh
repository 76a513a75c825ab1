#!/usr/bin/env bash
# End to end: the real Velkin.exe under Wine, on a display with a tray host.
#   smoke.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-desktop.sh
. "$here/wine-desktop.sh"
# A help box left by a failed step is closed too.
stop_app() {
  [ -n "$app" ] && kill -0 "$app" 2>/dev/null && run "$probe" press Velkin 1 >/dev/null 2>&1
  end_app
}

start_display_if_none
start_tray_if_none
keep_wine_tray

# The program's icon docked in the tray host: under Wine it is a window of
# explorer.exe (which keeps every program's tray icons) inside one of the
# tray host's frames.
children() { xwininfo -id "$1" -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'; }
docked_icon() {
  local panel frame
  for panel in $(xdotool search --class trayer 2>/dev/null); do
    for frame in $(children "$panel"); do
      xwininfo -id "$frame" -children 2>/dev/null |
        sed -n 's/^ *\(0x[0-9a-f]*\) .*("explorer.exe" "explorer.exe").*/\1/p' | grep . && return 0
    done
  done
  return 1
}
undocked() { ! docked_icon >/dev/null; }
wait_docked() { wait_until 10 docked_icon; }
wait_undocked() { wait_until 10 undocked; }
run reg delete "$key" /f >/dev/null 2>&1
wait_undocked || fail "a Wine program's icon is in the tray already"

echo "--- /? shows the help box and touches no profile"
run "$velkin" "/?" &
app=$!
run "$probe" wait Velkin 20000 || fail "no help box"
run "$probe" text Velkin | tee "$work/help.txt"
grep -q 'The following switches can be used with "Velkin Version 1.0.0.1"' "$work/help.txt" || fail "help text"
run "$probe" press Velkin 1 || fail "cannot close the help box"
wait $app; status=$?
[ $status -eq 0 ] || fail "help run ended with $status"
run reg query "$key" >/dev/null 2>&1 && fail "the help box wrote a profile key"

echo "--- a plain start shows the dialog and docks the icon"
run "$velkin" &
app=$!
run "$probe" wait "Varez Velkin" 20000 || fail "no dialog"
wait_docked || fail "no icon docked in the tray"
import -window root velkin-smoke.png 2>/dev/null || true  # left in the test folder to look at

echo "--- Exit from the tray menu saves and ends with status 0"
run "$probe" tray-menu 1 5000 || fail "no tray menu"
wait $app; status=$?
[ $status -eq 0 ] || fail "Velkin ended with $status"
run reg query "$key\\Settings" | tr -d '\r' | tee "$work/settings.txt"
grep -q 'Version *REG_SZ *1.1' "$work/settings.txt" || fail "no saved Version"
grep -q 'WindowPos *REG_BINARY' "$work/settings.txt" || fail "no saved WindowPos"
grep -q 'EnableSound *REG_DWORD *0x1' "$work/settings.txt" || fail "no saved EnableSound"

wait_undocked || fail "the icon stayed in the tray after Exit"

echo "--- /m docks the icon and keeps the dialog hidden until a double-click on it"
# The program tells a debugger when its start-up hold ends (the hold drops a
# Restore on purpose), which from outside cannot be seen while it stays hidden.
VELKIN_WINE_TRACE=$work/minimised.trace run "$velkin" "/m" &
app=$!
wait_docked >/dev/null || fail "no icon docked in the tray"
held_over() { grep -q 'Velkin: start-up over' "$work/minimised.trace" 2>/dev/null; }
wait_until 10 held_over || fail "the program never told the end of its start-up hold"
grep -q 'Velkin: start-up over, the dialog hidden' "$work/minimised.trace" ||
  fail "the dialog was shown at the end of the start-up hold"
run "$probe" hidden "Varez Velkin" || fail "the dialog is not there, or shown"
# Nothing must show it later either; what must not happen is watched for a
# while, longer on a slower machine.
run "$probe" wait "Varez Velkin" 500 && fail "the dialog showed by itself"
# Through the icon's callback: under trayer, Wine's docked icon gets no
# pointer input from the display here. One double-click, after the hold.
run "$probe" tray-dblclick || fail "no icon to double-click"
run "$probe" wait "Varez Velkin" 5000 || fail "a double-click on the icon did not show the dialog"
run "$probe" press "Varez Velkin" 131
wait $app; status=$?
[ $status -eq 0 ] || fail "Velkin /m ended with $status"

run reg delete "$key" /f >/dev/null 2>&1
echo "PASS"
