#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# the core under the plain and the sanitized build, the Linux program's
# widget and desktop tests, and the Windows program under Wine. Ends with one
# summary line over all of them.
#
# The configurations build and test side by side, each in a lane of its own:
# the Linux program, the Windows program, and the core's extra builds. The
# two programs' lanes each get a desktop of their own (display, tray host,
# sound server, D-Bus session), so a Wine window never lands on the display
# the Linux tests drive. Each lane's output is kept and printed whole, in
# order, once all have ended.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1

work=$(mktemp -d)
sessions=()
cleanup() {
  # Quietly: the summary stays the last line of the run.
  local s
  for s in "${sessions[@]}"; do
    scripts/desktop-session.sh stop "$s" >/dev/null 2>&1
  done
  # The Windows tests keep a Wine server running for each prefix they made.
  if command -v wineserver >/dev/null; then
    for prefix in build/win64/wine-prefix*; do
      [ -d "$prefix" ] && WINEPREFIX="$(pwd)/$prefix" wineserver -k 2>/dev/null
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Configures, builds and tests one preset; its counts go to $work/count-PRESET
# as "passed failed status".
run_preset() {
  local preset=$1 log="$work/ctest-$1.log"
  echo "=== $preset ==="
  # Warnings are errors here, and only here.
  if ! cmake --preset "$preset" -DVELKIN_WERROR=ON >"$work/configure-$preset.log" 2>&1; then
    cat "$work/configure-$preset.log"; echo "configure of $preset failed"
    echo "0 1 1" >"$work/count-$preset"; return
  fi
  if ! cmake --build --preset "$preset"; then
    echo "build of $preset failed"; echo "0 1 1" >"$work/count-$preset"; return
  fi
  ctest --preset "$preset" -j "$(nproc)" >"$log" 2>&1
  local status=$?
  cat "$log"
  local line total bad
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    echo "$((total - bad)) $bad $((status != 0))" >"$work/count-$preset"
  else
    echo "ctest of $preset printed no result"; echo "0 1 1" >"$work/count-$preset"
  fi
}

# Starts a desktop for one lane; its export lines are kept for the lane.
start_session() {
  local dir="$work/session-$1"
  sessions+=("$dir")
  scripts/desktop-session.sh start "$dir" >"$work/env-$1" 2>"$work/session-$1.log" ||
    { cat "$work/session-$1.log"; echo "desktop session for $1 failed to start"; exit 1; }
}

lane_linux() {
  # shellcheck disable=SC1090
  source "$work/env-linux"
  run_preset default
}

lane_windows() {
  # shellcheck disable=SC1090
  source "$work/env-windows"
  run_preset win64
}

lane_core() {
  run_preset asan
  [ -f fuzz/CMakeLists.txt ] && run_preset fuzz
  # The core alone must build with nothing but a compiler, configured as a
  # user would: a plain configure never makes warnings errors.
  echo "=== core only ==="
  if ! cmake --preset core -U VELKIN_WERROR >/dev/null || ! cmake --build --preset core >/dev/null; then
    echo "core-only build failed"; echo "0 1 1" >"$work/count-core"
  elif grep -q -e '-Werror' build/core/compile_commands.json; then
    echo "a plain configure of the core makes warnings errors"; echo "0 1 1" >"$work/count-core"
  else
    echo "velkin_core builds without Qt and without tests, warnings not errors"
    echo "0 0 0" >"$work/count-core"
  fi
}

lanes=(linux core)
[ -f cmake/toolchains/mingw-w64-x86_64.cmake ] && lanes+=(windows)
[ -x scripts/desktop-session.sh ] || { echo "scripts/desktop-session.sh is missing"; exit 1; }
for lane in linux windows; do
  [[ " ${lanes[*]} " == *" $lane "* ]] && start_session "$lane"
done

pids=()
for lane in "${lanes[@]}"; do
  echo "lane $lane started at $(date -u +%T)"
  ("lane_$lane" >"$work/lane-$lane.log" 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

for lane in "${lanes[@]}"; do cat "$work/lane-$lane.log"; done

# A misformatted C++ file fails the run like a failed test.
echo "=== format ==="
passed=0 failed=0 status=0
scripts/check-format.sh || { status=1; failed=$((failed + 1)); }

for preset in default asan fuzz win64 core; do
  count="$work/count-$preset"
  [ -f "$count" ] || continue
  read -r p f s <"$count"
  passed=$((passed + p)) failed=$((failed + f))
  [ "$s" -eq 0 ] || status=1
done
# A lane that ended without a count (killed, or its preset never ran).
for lane in "${lanes[@]}"; do
  case $lane in linux) want=default ;; windows) want=win64 ;; core) want=asan ;; esac
  [ -f "$work/count-$want" ] || { echo "the $lane lane left no result"; status=1; failed=$((failed + 1)); }
done

echo
echo "Summary: $passed passed, $failed failed"
exit $status
