#!/usr/bin/env bash
# Takes the README's pictures of the Windows program under Wine at 96 and
# 144 dpi (100 % and 150 %), on a private virtual display, in the scale
# tests' Wine prefix. Writes docs/screenshots/dialog-win-96dpi.png and
# dialog-win-144dpi.png.
#   take-screenshots-win.sh [Velkin.exe [DPI...]]   default: the win64 build, 96 144
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=${1:-}
if [ -z "$program" ]; then
  scripts/install-deps.sh core win32
  cmake --preset win64 >/dev/null
  cmake --build --preset win64
  program=build/win64/src/frontends/win32/Velkin.exe
fi
program=$(realpath "$program")
shift || true
scales=${*:-96 144}
out=$root/docs/screenshots
mkdir -p "$out"
prefix=$root/build/win64/wine-prefix-dpi
wine_run=$root/tests/win32/wine-run.sh

work=$(mktemp -d)
xvfb= run=
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  for p in $run $xvfb; do
    kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=:$(cat "$work/display")
xsetroot -solid '#4a6c82' 2>/dev/null || true  # x11-xserver-utils, if there

# Polls a command until it prints something, for up to ten seconds.
wait_output() {
  local result
  for _ in $(seq 100); do
    result=$("$@" 2>/dev/null || true)
    [ -n "$result" ] && { echo "$result"; return 0; }
    sleep 0.1
  done
  echo "take-screenshots-win: timed out: $*" >&2
  return 1
}

# Wine's own fonts, as the scale tests have them (tests/win32/dpi.sh).
"$wine_run" --prefix "$prefix" --init
cp -n /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
# Where the installer puts it, so that the sound field shows a user's path.
installed="$prefix/drive_c/users/$(whoami)/AppData/Local/Programs/Velkin"
mkdir -p "$installed"
cp "$program" "$installed/Velkin.exe"
cp "$(dirname "$program")/alarm.wav" "$installed/" 2>/dev/null || true
program=$installed/Velkin.exe

for dpi in $scales; do
  "$wine_run" --prefix "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f >/dev/null
  # A first start, in the middle of the screen: no stored place.
  "$wine_run" --prefix "$prefix" reg delete 'HKCU\Software\Tandrel Software\Velkin' /f \
    >/dev/null 2>&1 || true
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  "$wine_run" --prefix "$prefix" "$program" >"$work/program-$dpi.log" 2>&1 &
  run=$!
  dialog=$(wait_output xdotool search --onlyvisible --name '^Varez Velkin$' | head -1)
  sleep 1 # the start-up hold, then the first paint
  # Without a window manager Wine draws the frame: the window is all of it.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/dialog-win-${dpi}dpi.png"
  echo "take-screenshots-win: wrote $out/dialog-win-${dpi}dpi.png (${WIDTH}x${HEIGHT})" >&2
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  run=
done
