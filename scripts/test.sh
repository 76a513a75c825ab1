#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# the core under the plain and the sanitized build, the Linux program's
# widget and desktop tests, and the Windows program under Wine. Ends with one
# summary line over all of them.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh || exit 1

presets=(default asan)
[ -f fuzz/CMakeLists.txt ] && presets+=(fuzz)
[ -f cmake/toolchains/mingw-w64-x86_64.cmake ] && presets+=(win64)

# The desktop tests need a display, a tray host, a sound server and a D-Bus
# session of their own; the session script starts them and ends them again.
session_dir=$(mktemp -d)
cleanup() {
  # Quietly: the summary stays the last line of the run.
  [ -x scripts/desktop-session.sh ] && scripts/desktop-session.sh stop "$session_dir" >/dev/null 2>&1
  # The Windows tests keep a Wine server running for their prefix.
  if [ -d build/win64/wine-prefix ] && command -v wineserver >/dev/null; then
    WINEPREFIX="$root/build/win64/wine-prefix" wineserver -k 2>/dev/null || true
  fi
  rm -rf "$session_dir"
}
trap cleanup EXIT
if [ -x scripts/desktop-session.sh ]; then
  eval "$(scripts/desktop-session.sh start "$session_dir")" || { echo "desktop session failed to start"; exit 1; }
fi

passed=0 failed=0 status=0
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  if ! cmake --preset "$preset" >"$session_dir/configure-$preset.log" 2>&1; then
    cat "$session_dir/configure-$preset.log"; echo "configure of $preset failed"
    status=1 failed=$((failed + 1)); continue
  fi
  if ! cmake --build --preset "$preset"; then
    echo "build of $preset failed"; status=1 failed=$((failed + 1)); continue
  fi
  log="$session_dir/ctest-$preset.log"
  ctest --preset "$preset" -j "$(nproc)" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  else
    echo "ctest of $preset printed no result"; status=1 failed=$((failed + 1))
  fi
done

# The core alone must build with nothing but a compiler.
echo "=== core only ==="
if cmake --preset core >/dev/null && cmake --build --preset core >/dev/null; then
  echo "velkin_core builds without Qt and without tests"
else
  echo "core-only build failed"; status=1 failed=$((failed + 1))
fi

# A misformatted C++ file fails the run like a failed test.
echo "=== format ==="
scripts/check-format.sh || { status=1; failed=$((failed + 1)); }

echo
echo "Summary: $passed passed, $failed failed"
exit $status
