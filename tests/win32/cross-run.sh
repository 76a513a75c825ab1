#!/usr/bin/env bash
# Another build's Velkin.exe under this system's Wine: the tests that drive
# the program (label "program") run on it, in a build folder of their own
# that builds only their helpers, with a desktop session of its own. So the
# program linked by one release's toolchain is tried under the other
# release's Wine, without touching this release's own build.
#   tests/win32/cross-run.sh EXE [NAME]
#     EXE's folder must hold its alarm.wav too. NAME (default "cross") names
#     the build folder, build/win64-NAME. The status is ctest's.
#   tests/win32/cross-run.sh --release RELEASE [--count FILE]
#     both ways at once between this system and the root of RELEASE
#     (scripts/debian-root.sh), once both have built the win64 preset: the
#     root's Velkin.exe under this Wine, and this one's under the root's.
#     FILE gets "passed failed status skipped" over both, as the test
#     command counts a preset.
set -uo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 1 ] || { sed -n '7,15p' "$0" | sed 's/^# *//' >&2; exit 2; }

program=src/frontends/win32/Velkin.exe
if [ "$1" = --release ]; then
  other=${2:?a release code name, e.g. trixie}
  count=/dev/null
  [ "${3:-}" = --count ] && count=${4:?a file for the counts}
  echo "0 1 1 0" >"$count"  # until both halves have answered
  here=$(. /etc/os-release && echo "$VERSION_CODENAME")
  theirs=build/root-$other/win64/$program
  for exe in "build/win64/$program" "$theirs"; do
    [ -f "$exe" ] || { echo "no $exe: build the win64 preset of both releases first"; exit 1; }
  done
  # The root sees only its own build folder: this program goes there.
  mine=build/root-$other/program-$here
  rm -rf "$mine" && mkdir -p "$mine" &&
    cp "build/win64/$program" "build/win64/$(dirname $program)/alarm.wav" "$mine/" || exit 1
  log=$(mktemp -d)
  "$0" "$theirs" "$other" >"$log/here" 2>&1 &
  first=$!
  # The root's environment is its own: the time scale goes in by name.
  scripts/debian-root.sh --no-network "$other" \
    env VELKIN_TEST_TIME_SCALE="${VELKIN_TEST_TIME_SCALE:-1}" tests/win32/cross-run.sh \
    "build/program-$here/Velkin.exe" "$here" >"$log/there" 2>&1
  there=$?
  wait $first
  status=$((($? != 0) | (there != 0)))
  echo "=== $other's Velkin.exe under this system's Wine"; cat "$log/here"
  echo "=== this system's Velkin.exe under $other's Wine"; cat "$log/there"
  passed=0 failed=0 skipped=0
  for half in here there; do
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log/$half" | tail -1)
    if [ -z "$line" ]; then
      failed=$((failed + 1))
      continue
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    # ctest counts a skipped test among the passed ones.
    skip=$(grep -cE '^\s*[0-9]+ - .* \(Skipped\)' "$log/$half")
    passed=$((passed + total - bad - skip)) failed=$((failed + bad)) skipped=$((skipped + skip))
  done
  echo "$passed $failed $status $skipped" >"$count"
  rm -rf "$log"
  exit $status
fi

exe=$(realpath -e "$1") || { echo "no program at $1" >&2; exit 2; }
[ -f "$(dirname "$exe")/alarm.wav" ] || { echo "no alarm.wav beside $exe" >&2; exit 2; }
build=build/win64-${2:-cross}

# The test command's time scale (VELKIN_TEST_TIME_SCALE) reaches these tests too.
cmake --preset win64 -B "$build" -DVELKIN_WERROR=ON -DVELKIN_TEST_PROGRAM="$exe" \
  -DVELKIN_TEST_TIME_SCALE="${VELKIN_TEST_TIME_SCALE:-1}" \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j 6 --target velkin_win32_probe velkin_win32_screen_reader \
  velkin_win32_alert_ping velkin_wine_prefix velkin_wine_prefix_alerts >/dev/null || exit 1

session=$(mktemp -d)
trap 'scripts/desktop-session.sh stop "$session" >/dev/null 2>&1; rm -rf "$session"
      for p in wine-prefix wine-prefix-alerts; do
        WINEPREFIX=$(pwd)/$build/$p wineserver -k 2>/dev/null
      done' EXIT
env=$(scripts/desktop-session.sh start "$session" 2>"$session/log") ||
  { cat "$session/log"; exit 1; }
eval "$env"
echo "$(wine --version) runs $exe"
ctest --test-dir "$build" -L program -j 6 --output-on-failure --timeout 300 --no-tests=error
