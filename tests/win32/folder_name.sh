#!/usr/bin/env bash
# A folder's name is not a switch: Velkin.exe copied into folders whose names
# hold "-m" shows its dialog, and "/m" or "-m" after it still starts hidden
# in the tray. Wine writes the program's path into the command line as
# Windows would: unquoted, or quoted when it holds a space.
#   folder_name.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4
work=$(mktemp -d)
pids=()
app=
stop_app() {
  [ -n "$app" ] && kill -0 "$app" 2>/dev/null || return 0
  run "$probe" press "Varez Velkin" 131 >/dev/null 2>&1
  for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  app=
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
# "/m" hides the dialog only where a tray takes the icon.
if [ "$(xdotool search --classname trayer 2>/dev/null | wc -l)" -eq 0 ]; then
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
fi

run() { "$wine_run" --prefix "$prefix" "$@"; }
key='HKCU\Software\Tandrel Software\Velkin'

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
  stop_app
done
run reg delete "$key" /f >/dev/null 2>&1
[ -z "$failed" ] || fail "a folder's name or the switches were read wrongly"
echo "PASS"
