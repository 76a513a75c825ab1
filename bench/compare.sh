#!/usr/bin/env bash
# Velkin beside a bare Qt 6 dialog and every peer that is installed
# (KTeaTime, Alarm Clock, KTimer, GNOME Clocks), measured the same way in one
# run on one private display with one tray host; then, when a Windows build
# (its bench/velkin_bare_dialog_win32.exe too) and Wine are there, Velkin.exe
# beside a bare Win32 dialog under Wine. Prints the table
# and Velkin's ratio to each, and writes them as Markdown. Asserts nothing;
# not part of the test command. About 16 minutes with the defaults.
#
# Usage: bench/compare.sh [--install-peers] [--build DIR] [--win64-build DIR | --linux-only]
#                         [--starts N] [--seconds N] [--minutes N] [--out FILE]
#        bench/compare.sh --win64 [DIR] [--seconds N] [--out FILE]
#   --install-peers  apt-get the peers first (never done otherwise)
#   --build DIR      the Linux build (default build/default): its Velkin and
#                    bench/velkin_bare_dialog
#   --win64-build DIR  the Windows build (default build/win64), if built
#   --linux-only     leave the Windows part out
#   --win64 [DIR]    only the Windows part: Velkin.exe beside the bare Win32
#                    dialogs (empty; one ticking label; the same with common
#                    controls 6), all at once under one Wine server, dialog
#                    shown and then Velkin hidden in the tray (about 3 minutes)
#   --starts N       starts of each program for the start-up time (5)
#   --seconds N      length of each CPU and wakeup window (60)
#   --minutes N      how long the counting run lasts before the second
#                    memory reading (10)
#   --out FILE       the Markdown table (default compare-results.md in the
#                    Linux build's bench folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/default
win64=$root/build/win64
out=""
install=0
windows_only=0
py_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --install-peers) install=1 ;;
    --build) build=$2; shift ;;
    --win64-build) win64=$2; shift ;;
    --linux-only) win64="" ;;
    --win64)
      windows_only=1
      case "${2:-}" in '' | --*) ;; *) win64=$2; shift ;; esac ;;
    --starts | --seconds | --minutes) py_args+=("$1" "$2"); shift ;;
    --out) out=$2; shift ;;
    *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift
done

if [ $install -eq 1 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # The same names on Debian 12 and 13 (KTeaTime and KTimer on Qt 6 there).
  peers="kteatime alarm-clock-applet ktimer gnome-clocks"
  # A fresh system's apt has no package lists yet.
  $sudo apt-get install -y --no-install-recommends $peers ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends $peers; }
fi

velkin=$build/src/frontends/qt/Velkin
bare=$build/bench/velkin_bare_dialog
bare_widgets=$build/bench/velkin_bare_widgets
if [ $windows_only -eq 1 ]; then
  [ -n "$out" ] || out=$win64/bench/compare-win64-results.md
  for f in src/frontends/win32/Velkin.exe bench/velkin_bare_dialog_win32_cc6.exe \
    bench/velkin_bare_widgets_win32.exe tests/win32/velkin_win32_probe.exe; do
    [ -f "$win64/$f" ] || { echo "no $win64/$f; build first: cmake --preset win64 && cmake --build --preset win64" >&2; exit 1; }
  done
else
  [ -n "$out" ] || out=$build/bench/compare-results.md
  for f in "$velkin" "$bare" "$bare_widgets"; do
    [ -x "$f" ] || { echo "no $f; build first: cmake --preset default && cmake --build --preset default" >&2; exit 1; }
  done
fi
out=$(mkdir -p "$(dirname "$out")" && cd "$(dirname "$out")" && pwd)/$(basename "$out")

work=$(mktemp -d /tmp/velkin-compare.XXXXXX)
cleanup() {
  "$root/scripts/desktop-session.sh" stop "$work/session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# One home for the whole run, the session's services included (dconf and the
# accessibility bus are started by the session bus with its environment).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$("$root/scripts/desktop-session.sh" start "$work/session")"
# Every desktop runs the accessibility bus, with no screen reader until one
# starts; the programs meet it as they would there.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 </dev/null &
echo $! >"$work/session/atspi.pid"
sleep 1

if [ $windows_only -eq 1 ]; then
  /usr/bin/python3 "$root/bench/compare.py" --windows-only --home "$HOME" \
    --markdown "$out" --win64 "$(cd "$win64" && pwd)" --wine-prefix "$work/wine-prefix" \
    "${py_args[@]}"
else
  /usr/bin/python3 "$root/bench/compare.py" --velkin "$velkin" --bare "$bare" \
    --bare-widgets "$bare_widgets" --home "$HOME" \
    --markdown "$out" --win64 "$win64" --wine-prefix "$work/wine-prefix" "${py_args[@]}"
fi
kill "$(cat "$work/session/atspi.pid")" 2>/dev/null || true
echo
echo "written to $out"
