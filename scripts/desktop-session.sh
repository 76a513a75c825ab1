#!/usr/bin/env bash
# A private desktop for the Linux program's tests:
#   desktop-session.sh start DIR   starts a virtual display (on a free number),
#                                  an XEmbed tray host (xembed-tray.sh), a
#                                  sound server with a null sink and a D-Bus
#                                  session, keeps their PIDs in DIR and prints
#                                  the `export` lines that point a shell at
#                                  them;
#   desktop-session.sh stop DIR    ends each of them by its PID.
# Only the export lines go to stdout; everything else goes to stderr.
set -uo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd) || exit 1

log() { echo "desktop-session: $*" >&2; }

# The tests' waits: deadlines in seconds on an idle machine, stretched by the
# build's time scale (VELKIN_TEST_TIME_SCALE) where the test command sets it.
scripts_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/common/waits.sh
. "$scripts_dir/../tests/common/waits.sh"

# Polls a condition, quietly, until it holds or $1 seconds (scaled) pass.
wait_for() {
  local seconds=$1; shift
  wait_until "$seconds" quietly "$@"
}
quietly() { "$@" >/dev/null 2>&1; }

# Running, and not merely a zombie that no one has reaped yet.
alive() {
  kill -0 "$1" 2>/dev/null && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null
}
not_alive() { ! alive "$1"; }

stop_one() {
  local name=$1 file="$dir/$1.pid" pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  if [ -n "$pid" ] && alive "$pid"; then
    kill "$pid" 2>/dev/null
    wait_until 3 not_alive "$pid" || kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$file"
  log "stopped $name"
}

start() {
  # The display: Xvfb picks a free number and reports it on a descriptor.
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  wait_for 10 test -s "$dir/display" || { log "Xvfb did not start (see $dir/xvfb.log)"; return 1; }
  local display=":$(tr -d '[:space:]' <"$dir/display")"
  export DISPLAY=$display
  wait_for 5 xdpyinfo || { log "display $display does not answer"; return 1; }
  log "display $display"

  # The D-Bus session, before the tray host, so that everything shares it.
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" \
    --print-address=4 4>"$dir/bus-address" >"$dir/dbus.log" 2>&1 </dev/null &
  echo $! >"$dir/dbus.pid"
  wait_for 5 test -s "$dir/bus-address" || { log "dbus-daemon did not start"; return 1; }
  local bus
  bus=$(head -1 "$dir/bus-address")
  export DBUS_SESSION_BUS_ADDRESS=$bus

  # The sound server: anonymous access on a socket of our own, one null sink.
  # Without DISPLAY: it would otherwise autolaunch a stray D-Bus of its own.
  env -u DISPLAY pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=ci_sink" -L "module-always-sink" \
    >"$dir/pulse.log" 2>&1 </dev/null &
  echo $! >"$dir/pulse.pid"
  export PULSE_SERVER="unix:$dir/native"
  wait_for 10 pactl info || { log "pulseaudio did not start (see $dir/pulse.log)"; return 1; }
  pactl set-default-sink ci_sink >/dev/null 2>&1

  # The tray host, which needs no window manager.
  "$scripts_dir/desktop-session.sh" tray "$dir" || return 1

  cat <<EXPORTS
export DISPLAY='$display'
export DBUS_SESSION_BUS_ADDRESS='$bus'
export PULSE_SERVER='unix:$dir/native'
export VELKIN_SESSION_DIR='$dir'
export VELKIN_PULSE_SINK='ci_sink'
EXPORTS
}

# Starts the tray host alone (again): the tests restart it on purpose.
tray() {
  : "${DISPLAY:?}"
  local host
  host=$("$scripts_dir/xembed-tray.sh" --which) || return 1
  "$scripts_dir/xembed-tray.sh" >"$dir/tray.log" 2>&1 </dev/null &
  echo $! >"$dir/tray.pid"
  # The tray is up once it owns the selection for this screen.
  wait_for 5 "$scripts_dir/tray-selection-owned.py" || log "$host may not be up yet"
  log "tray host $host, pid $(cat "$dir/tray.pid")"
}

case "$action" in
  start)
    for f in "$dir"/*.pid; do
      [ -f "$f" ] && kill -0 "$(cat "$f")" 2>/dev/null &&
        { log "a session already runs in $dir; stop it first"; exit 1; }
    done
    if ! start; then
      for n in tray pulse dbus xvfb; do stop_one $n; done
      exit 1
    fi
    ;;
  tray) tray ;;
  stop)
    for n in tray pulse dbus xvfb; do stop_one $n; done
    ;;
  *) usage ;;
esac
