#!/usr/bin/env bash
# F1 in the real Velkin.exe: from a picker and from a field, the shell is
# asked to open Velkin.html beside the program (the test's handler of .html
# files writes down what it was given); a copy renamed Alarm.exe looks for
# Alarm.html; without its guide, F1 shows a box named after the program that
# says which file it looked for, and the countdown goes on behind it.
#   help.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE GUIDE_HTML RECORD_START_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4 guide=$5 recorder=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-desktop.sh
. "$here/wine-desktop.sh"
# Wine's shell reads the handlers from the machine's classes only.
classes='HKCR'
stop_app() {
  [ -n "$app" ] && kill -0 "$app" 2>/dev/null && run "$probe" press "$box" 1 >/dev/null 2>&1
  end_app
  run reg delete "$classes\.html" /f >/dev/null 2>&1
  run reg delete "$classes\VelkinGuideTest" /f >/dev/null 2>&1
}
box=

start_display_if_none
start_tray_if_none

# The shell's handler of .html files in this prefix: the recorder, which
# appends "started with" and the name it was asked to open.
mkdir -p "$work/program"
run reg add "$classes\.html" /ve /d VelkinGuideTest /f >/dev/null || fail "cannot register .html"
run reg add "$classes\VelkinGuideTest\shell\open\command" /ve \
  /d "\"$(run winepath -w "$recorder" | tr -d '\r')\" \"%1\"" /f >/dev/null || fail "cannot register the recorder"
VELKIN_RECORD_FILE=$(run winepath -w "$work/opened" | tr -d '\r')
export VELKIN_RECORD_FILE
program_dos=$(run winepath -w "$work/program" | tr -d '\r')

VK_F1=112 IDC_TIME_PICKER=1000 IDC_MINUTES=1003 IDC_START=1005 IDC_STATUS=1007
cp "$velkin" "$work/program/Velkin.exe"
cp "$guide" "$work/program/Velkin.html"

start() {
  run reg delete "$key" /f >/dev/null 2>&1
  run "$work/program/$1.exe" &
  app=$!
  run "$probe" wait "Varez Velkin" 20000 || fail "no dialog from $1.exe"
}
# What the handler was given, once it wrote it; empty when nothing came.
opened() {
  wait_until "${1:-10}" test -s "$work/opened"
  tr -d '\r' 2>/dev/null <"$work/opened"
  rm -f "$work/opened"
}
status_line() { run "$probe" item-text "Varez Velkin" $IDC_STATUS | tr -d '\r'; }
status_is_not() { [ "$(status_line)" != "$1" ]; }
ticking() { case "$(status_line)" in *:*:*) return 0 ;; *) return 1 ;; esac; }

echo "--- F1 in the time picker and in the minutes field opens Velkin.html beside the program"
start Velkin
for control in $IDC_TIME_PICKER $IDC_MINUTES; do
  run "$probe" key "Varez Velkin" $control $VK_F1 || fail "no focus on control $control"
  seen=$(opened)
  echo "control $control: $seen"
  case "$seen" in
    "started with \"$program_dos\\Velkin.html\"") ;;
    *) fail "F1 on control $control opened '${seen}', not $program_dos\\Velkin.html" ;;
  esac
done
end_app

echo "--- a renamed program looks for its own name, and names the file in its box when it is missing"
mv "$work/program/Velkin.exe" "$work/program/Alarm.exe"
start Alarm
# A countdown of five minutes, to see it tick behind the box.
run "$probe" set-text "Varez Velkin" $IDC_MINUTES 5 || fail "no minutes field"
run "$probe" press "Varez Velkin" $IDC_START
# The first tick writes the remaining time a second after the start.
wait_until 10 ticking || fail "the countdown never showed its remaining time"
run "$probe" key "Varez Velkin" $IDC_MINUTES $VK_F1 || fail "no focus on the minutes field"
box=Alarm
run "$probe" wait Alarm 10000 || fail "no box captioned Alarm"
run "$probe" text Alarm | tee "$work/box.txt"
grep -q 'Alarm.html' "$work/box.txt" || fail "the box does not name Alarm.html"
before=$(status_line)
# The next tick, a second on, must come while the box waits for its OK.
wait_until 10 status_is_not "$before"
after=$(status_line)
echo "status while the box is open: '$before', then '$after'"
run "$probe" wait Alarm 0 || fail "the box closed by itself"
[ "$before" != "$after" ] || fail "the countdown stood still behind the box"
[ -z "$(opened 0)" ] || fail "something was opened although the guide is missing"
run "$probe" press Alarm 1
run "$probe" gone Alarm 5000 || fail "the box did not close"
box=
end_app
run reg delete 'HKCU\Software\Tandrel Software\Alarm' /f >/dev/null 2>&1
echo "PASS"
