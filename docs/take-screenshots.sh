#!/usr/bin/env bash
# Takes the README's pictures of the Linux program on a private desktop
# (scripts/desktop-session.sh, with openbox for the title bar): the dialog with a countdown running, and
# the tray icon's menu. Writes docs/screenshots/dialog.png and tray-menu.png.
#   take-screenshots.sh [PROGRAM]   default: the default preset's build
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=${1:-}
if [ -z "$program" ]; then
  scripts/install-deps.sh core qt desktop
  cmake --preset default >/dev/null
  cmake --build --preset default
  program=build/default/src/frontends/qt/Velkin
fi
program=$(realpath "$program")
out=$root/docs/screenshots
mkdir -p "$out"

work=$(mktemp -d)
pid= wm=
cleanup() {
  for p in $pid $wm; do
    kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true
  done
  scripts/desktop-session.sh stop "$work/session"
  rm -rf "$work"
}
trap cleanup EXIT
eval "$(scripts/desktop-session.sh start "$work/session")"
# A window manager for the title bar, and a plain desktop colour behind it.
xsetroot -solid '#4a6c82'
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!

# Polls a command until it prints something, for up to ten seconds.
wait_output() {
  local result
  for _ in $(seq 100); do
    result=$("$@" 2>/dev/null || true)
    [ -n "$result" ] && { echo "$result"; return 0; }
    sleep 0.1
  done
  echo "take-screenshots: timed out: $*" >&2
  return 1
}

# A profile with a countdown of 25 minutes that started a moment ago.
home=$work/home
mkdir -p "$home/.config/Tandrel Software" "$home/run"
chmod 700 "$home/run"
read -r year month day hour minute second < <(date -d '+25 minutes' '+%Y %-m %-d %-H %-M %-S')
cat >"$home/.config/Tandrel Software/Velkin.conf" <<PROFILE
[StopDate]
ButtonMode=2
LoadDate=1
Year=$year
Month=$month
Day=$day
Hour=$hour
Minute=$minute
Second=$second

[Settings]
Version=1.1
Edit%20Minutes=25
EnableSound=1
EnableMsg=1
Msg=The tea is ready.
Sound=/usr/lib/velkin/alarm.wav
PROFILE

HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run \
  "$program" >"$work/program.log" 2>&1 &
pid=$!

dialog=$(wait_output xdotool search --onlyvisible --all --pid "$pid" --name '^Varez Velkin$' | head -1)
sleep 1.5 # the remaining time ticks once a second: let it show
# With its frame: the window manager's parent of the dialog.
frame=$(xwininfo -id "$dialog" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
import -window "$frame" "$out/dialog.png"

# The docked icon is the program's other window that is not a child of
# the root window: the tray host took it in.
docked() {
  for w in $(xdotool search --onlyvisible --pid "$pid"); do
    [ "$w" = "$dialog" ] && continue
    xwininfo -id "$w" -tree | grep -q 'Parent window id: .*(the root window)' || { echo "$w"; return; }
  done
}
icon=$(wait_output docked)
# Clicked near its lower edge, so that the menu leaves the icon in sight.
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove --window "$icon" $((WIDTH / 2)) $((HEIGHT - 2)) click 3
# The menu: the program's override-redirect window (the window manager
# keeps small ones of its own off screen).
menu_window() {
  for w in $(xdotool search --onlyvisible --pid "$pid"); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { echo "$w"; return; }
  done
}
menu=$(wait_output menu_window)
# Point at "Restore", as a user about to choose it would.
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 4))
sleep 0.3

# The top right corner of the screen: the tray panel and the menu below it.
screen_width=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x.*/\1/p')
left=$(( (X < screen_width - 280 ? X : screen_width - 280) - 24 ))
[ "$left" -ge 0 ] || left=0
import -window root -crop "$((screen_width - left))x$((Y + HEIGHT + 24))+$left+0" +repage \
  "$out/tray-menu.png"
xdotool key Escape

echo "take-screenshots: wrote $out/dialog.png and $out/tray-menu.png" >&2
