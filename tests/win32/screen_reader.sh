#!/usr/bin/env bash
# The real Velkin.exe under Wine as a screen-reader user meets it: every
# control's name, role and value read through oleacc from another process,
# then a keyboard-only walk (SendInput) heard the same way.
#   screen_reader.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE SCREEN_READER_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4 reader=$5
work=$(mktemp -d)
pids=()
app=
stop_app() {
  [ -n "$app" ] && kill -0 "$app" 2>/dev/null || return 0
  run "$probe" press "Varez Velkin" 131 >/dev/null 2>&1
  for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
  pkill -P "$app"
  kill "$app" 2>/dev/null
}
cleanup() { stop_app; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=:$(cat "$work/display")
fi
run() { "$wine_run" --prefix "$prefix" "$@"; }

key='HKCU\Software\Tandrel Software\Velkin'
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
