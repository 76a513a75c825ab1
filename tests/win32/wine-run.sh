#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of its own:
#   wine-run.sh [--prefix DIR] PROGRAM.exe [ARGS...]
#   wine-run.sh [--prefix DIR] --init      (only prepares the prefix)
#   wine-run.sh [--prefix DIR] --expect-output PROGRAM.exe [ARGS...]
#     (for a test program, which always prints: a failed run that printed
#     nothing is said to be one that Wine did not start)
# Creates the prefix on first use (once, under a lock, so parallel tests can
# share it), keeps a persistent wine server for it, and gives the program a
# display of its own when there is none. The program's exit status is ours.
set -uo pipefail

prefix=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velkin/wine-prefix}
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
prefix=$(realpath -m "$prefix")
expect_output=0
if [ "${1:-}" = --expect-output ]; then
  expect_output=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--prefix DIR] PROGRAM.exe [ARGS...]" >&2; exit 2; }

# Without Wine (Debian testing has none at present) nothing Windows runs:
# there is no prefix to prepare, and a test is skipped (77), saying why.
if ! command -v wine >/dev/null; then
  if [ "$1" = --init ]; then
    echo "wine-run.sh: no Wine on this system (no wine command): no prefix to prepare" >&2
    exit 0
  fi
  echo "wine-run.sh: no Wine on this system (no wine command): $1 cannot run here, skipped" >&2
  exit 77
fi

# shellcheck source=../common/waits.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/waits.sh"

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# A test program's run shows Wine's own errors: when Wine fails to start it,
# they say why, where a silent failure said nothing.
[ $expect_output -eq 0 ] || WINEDEBUG=-all,err+all
# VELKIN_WINE_TRACE=FILE: the program's standard error, with what it tells a
# debugger (OutputDebugString), goes to FILE as it comes, for a test to wait
# on; it is printed at the end too.
[ -z "${VELKIN_WINE_TRACE:-}" ] || WINEDEBUG=-all,warn+debugstr
# Sound goes to the session's sound server (PULSE_SERVER) and nowhere else:
# without one, no driver at all, so that no test plays through real speakers
# or starts a sound server of its own.
if [ -n "${PULSE_SERVER:-}" ]; then
  export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
else
  export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"
fi

# A display of our own when the caller has none (the shared desktop session
# normally provides one, with a tray host).
if [ -z "${DISPLAY:-}" ]; then
  fifo_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$fifo_dir"' EXIT
  # Xvfb writes its number once it takes connections.
  wait_until 10 test -s "$fifo_dir/display" || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$fifo_dir/display")
fi

# The server must not inherit our pipes, or a pipe reader waits for it forever.
start_server() { wineserver -p </dev/null >/dev/null 2>&1 9>&-; }

# Every Windows process maps the shared user data page at 0x7ffe0000. This
# wine64 (Debian 12's) has no preloader to reserve that address before Linux
# places the loader's heap, which address randomization puts anywhere in the
# gigabyte above the loader: about once in a thousand starts over that page,
# and the process ended with status 1 before any of its code ran ("failed to
# map the shared user data"). Without randomization the heap starts right
# after the loader, far below it.
wine() { setarch -R wine "$@"; }

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
# The marker names the prefix's settings; another one means a new prefix.
settings="managed=N audio=pulse crash-dialog=0 profile-folders=own"
if [ "$(cat "$prefix/.velkin-ready" 2>/dev/null)" != "$settings" ]; then
  [ -d "$prefix" ] && wineserver -k 9>&- 2>/dev/null  # the old prefix's server
  rm -rf "$prefix"
  mkdir -p "$prefix"
  start_server
  setarch -R wineboot -i </dev/null >/dev/null 2>&1 9>&-
  # Wine links the Windows user's Desktop, Documents and the like to the
  # caller's home, which every prefix on the machine then shares: one test's
  # files there were removed under another build's test. Each prefix keeps
  # folders of its own, which Wine leaves alone once they exist.
  find "$prefix/drive_c/users" -mindepth 2 -maxdepth 2 -type l -exec sh -c \
    'for link; do rm "$link" && mkdir "$link" || exit 1; done' sh {} + 9>&- ||
    { echo "wine-run.sh: cannot give $prefix profile folders of its own" >&2; exit 1; }
  # Without a window manager every hide would wait two seconds for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 9>&-
  # Only the PulseAudio driver: the one that reaches the session's server.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d pulse /f </dev/null >/dev/null 2>&1 9>&-
  # A crash ends the program with a report on stderr, not a box that waits.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 9>&-
  wineserver -k 9>&-
  wineserver -w 9>&-
  echo "$settings" >"$prefix/.velkin-ready"
fi
start_server
flock -u 9
exec 9>&-
[ "$1" = --init ] && exit 0

# Wine's helper processes (explorer.exe) outlive the program and inherit its
# output: collect it in files, so that no reader waits for them to close it.
# Console output of a Windows program ends its lines with CR LF; drop the CR
# so that line-based readers (test discovery) see plain names.
out=$(mktemp) err=${VELKIN_WINE_TRACE:-$(mktemp)}
wine "$@" </dev/null >"$out" 2>"$err"
status=$?
if [ $status -ne 0 ] && [ $expect_output -eq 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run.sh: $1 ended with status $status, and neither it nor Wine printed anything" >&2
fi
sed 's/\r$//' "$out"
sed 's/\r$//' "$err" >&2
rm -f "$out"
[ -n "${VELKIN_WINE_TRACE:-}" ] || rm -f "$err"
exit $status
