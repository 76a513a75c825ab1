# shellcheck shell=bash disable=SC2034,SC2154  # the caller sets wine_run, prefix, probe and app
# Shared by the Windows tests that drive the real Velkin.exe on a desktop
# (smoke.sh, session_end.sh, screen_reader.sh, folder_name.sh): sourced after
# wine_run, prefix and probe are set. Gives a work folder, run, fail, the
# profile key and a reader of its values, the end of the program started last
# (its pid in app), starts a display and a tray host where the session has
# none, and keeps Wine's notification area up. On exit, the program and
# everything started here are ended; a script with more to close defines
# stop_app, which is called instead of end_app. The probe's deadlines (MS)
# are an idle machine's; it stretches them by the time scale, as the waits of
# waits.sh do theirs.
# shellcheck source=../common/waits.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/waits.sh"
work=$(mktemp -d)
pids=()
app=
cleanup() {
  if declare -F stop_app >/dev/null; then stop_app; else end_app; fi
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() { "$wine_run" --prefix "$prefix" "$@"; }
key='HKCU\Software\Tandrel Software\Velkin'
# value SUBKEY NAME: the data of one value of the profile, empty when it has none.
value() {
  run reg query "$key\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# Xvfb on a free display number, when the caller has no display.
start_display_if_none() {
  [ -z "${DISPLAY:-}" ] || return 0
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  # Xvfb writes its number once it takes connections.
  wait_until 10 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

# A tray host, unless the desktop session already has one.
start_tray_if_none() {
  [ "$(xdotool search --classname trayer 2>/dev/null | wc -l)" -eq 0 ] || return 0
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 &
  pids+=($!)
  # Up once it owns the screen's tray selection.
  wait_until 10 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/tray-selection-owned.py" ||
    fail "trayer took no tray selection"
}

# Wine's notification area lives in its desktop process, which ends a second
# after the last Windows program and starts again with the next: a program
# started in between may come up before the notification area, and "/m" then
# rightly shows the dialog. A keeper holds the desktop for the whole test, so
# that the notification area is there before every start, as on a desktop
# whose tray runs already; it ends with the work folder.
keep_wine_tray() {
  touch "$work/keep-desktop"
  run "$probe" keep-desktop "$(run winepath -w "$work/keep-desktop" | tr -d '\r')" &
  pids+=($!)
  run "$probe" tray 20000 || fail "Wine's notification area did not come up"
}

# The program in app, if it still runs, is asked to exit through its tray
# menu's Exit, and ended with what it started when it does not.
end_app() {
  if [ -z "$app" ] || ! kill -0 "$app" 2>/dev/null; then app=; return 0; fi
  run "$probe" press "Varez Velkin" 131 >/dev/null 2>&1
  if ! wait_gone 10 "$app"; then
    pkill -P "$app"
    kill "$app" 2>/dev/null
  fi
  wait "$app" 2>/dev/null
  app=
}
