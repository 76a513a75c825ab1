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
#
# On Debian 12 the same runs again on Debian 13, every lane, inside a root of
# that release (scripts/debian-root.sh, made on the first run and kept), and
# on Debian 13 again on Debian 12. Each release's count is printed above the
# summary; a failure on either fails the run.
#
#   --this-release   only this system's lanes (what runs inside the root)
#   --jobs N         compilers and tests at once (default: the cores, fewer
#                    where memory is short), shared out among the releases
set -uo pipefail
cd "$(dirname "$0")/.."
this_only=0 jobs=""
while [ $# -gt 0 ]; do
  case $1 in
    --this-release) this_only=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: scripts/test.sh [--this-release] [--jobs N]" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh || exit 1

# The releases the test command gates on; another system's own lanes run too.
gates="bookworm trixie"
here=$(. /etc/os-release && echo "$VERSION_CODENAME")
release_name() {
  case $1 in
    bookworm) echo "Debian 12 (bookworm)" ;;
    trixie) echo "Debian 13 (trixie)" ;;
    forky) echo "Debian testing (forky)" ;;
    *) echo "$1" ;;
  esac
}
roots=()
if [ $this_only -eq 0 ]; then
  for r in $gates; do [ "$r" = "$here" ] || roots+=("$r"); done
fi

# One compiler or test at once per core and per 1.5 GB of memory, shared
# between the releases; each lane's build gets a third, since the three
# lanes build at once (too many compilers at once ran out of memory here).
if [ -z "$jobs" ]; then
  mem_gb=$(awk '/^MemTotal:/ {print int($2 / 1048576)}' /proc/meminfo)
  jobs=$(nproc)
  [ $((mem_gb * 2 / 3)) -ge "$jobs" ] || jobs=$((mem_gb * 2 / 3))
  jobs=$((jobs / (1 + ${#roots[@]})))
fi
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
export CMAKE_BUILD_PARALLEL_LEVEL=$(((jobs + 2) / 3))

# How much longer than on an idle machine of many cores the tests' deadlines
# and timeouts are (cmake/TestTimeScale.cmake): 2 here and up, 10 on 2 CPUs.
# A wait ends on its condition, so a larger scale costs nothing in a run
# that passes; it only gives a slow machine the time it needs.
if [ -z "${VELKIN_TEST_TIME_SCALE:-}" ]; then
  cpus=$(nproc)
  VELKIN_TEST_TIME_SCALE=$(((20 + cpus - 1) / cpus))
  [ "$VELKIN_TEST_TIME_SCALE" -ge 2 ] || VELKIN_TEST_TIME_SCALE=2
fi
export VELKIN_TEST_TIME_SCALE
echo "test deadlines scaled by $VELKIN_TEST_TIME_SCALE ($(nproc) CPUs)"

work=$(mktemp -d)
# A test that had to start an outside desktop again (one known to fail to
# start now and then) writes a line here; the summary says how many.
export VELKIN_TEST_RETRIES=$work/retries
: >"$VELKIN_TEST_RETRIES"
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
# as "passed failed status skipped".
run_preset() {
  local preset=$1 log="$work/ctest-$1.log" started=$SECONDS built
  echo "=== $preset ==="
  # Warnings are errors here, and only here.
  if ! cmake --preset "$preset" -DVELKIN_WERROR=ON -DVELKIN_TEST_TIME_SCALE="$VELKIN_TEST_TIME_SCALE" \
      >"$work/configure-$preset.log" 2>&1; then
    cat "$work/configure-$preset.log"; echo "configure of $preset failed"
    echo "0 1 1" >"$work/count-$preset"; return
  fi
  if ! cmake --build --preset "$preset"; then
    echo "build of $preset failed"; echo "0 1 1" >"$work/count-$preset"; return
  fi
  built=$SECONDS
  ctest --preset "$preset" -j "$jobs" >"$log" 2>&1
  local status=$?
  echo "$preset $((built - started)) $((SECONDS - built))" >"$work/time-$preset"
  cat "$log"
  local line total bad skipped
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    # ctest counts a skipped test among the passed ones.
    skipped=$(grep -cE '^\s*[0-9]+ - .* \((Skipped|Disabled)\)' "$log")
    echo "$((total - bad - skipped)) $bad $((status != 0)) $skipped" >"$work/count-$preset"
  else
    echo "ctest of $preset printed no result"; echo "0 1 1" >"$work/count-$preset"
  fi
}

# "; N retried start(s) of a desktop" for the summary, nothing for none.
retries() {
  [ "$1" -gt 0 ] || return 0
  if [ "$1" -eq 1 ]; then echo "; 1 retried start of a desktop"; else echo "; $1 retried starts of a desktop"; fi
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

# Every lane of another release, in its root, with a build folder of its own
# and a network of its own, so that its displays never meet this one's.
lane_root() {
  echo "=== $(release_name "$1"), in a root of its own ==="
  scripts/debian-root.sh --no-network "$1" \
    env VELKIN_TEST_TIME_SCALE="$VELKIN_TEST_TIME_SCALE" scripts/test.sh --this-release --jobs "$jobs"
  echo "exit status $?"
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
for r in "${roots[@]}"; do
  echo "lane $r (in a root) started at $(date -u +%T)"
  (lane_root "$r" >"$work/root-$r.log" 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

for lane in "${lanes[@]}"; do cat "$work/lane-$lane.log"; done

# A misformatted C++ file fails the run like a failed test.
echo "=== format ==="
passed=0 failed=0 skipped=0 status=0
scripts/check-format.sh || { status=1; failed=$((failed + 1)); }

for r in "${roots[@]}"; do cat "$work/root-$r.log"; done
# Each release's Velkin.exe under the other's Wine, once both have built it.
for r in "${roots[@]}"; do tests/win32/cross-run.sh --release "$r" --count "$work/count-cross"; done
# The packages built here on Debian 12, the release's system, tried in the
# Debian 13 root: they are the ones both releases install.
if [ "$here" = bookworm ] && [[ " ${roots[*]} " == *" trixie "* ]]; then
  echo "=== this build's packages on $(release_name trixie) ==="
  tests/packaging/other_release.sh build/default "$(scripts/debian-root.sh --make trixie)"
  case $? in
    0) echo "1 0 0 0" ;;
    77) echo "0 0 0 1" ;;
    *) echo "0 1 1 0" ;;
  esac >"$work/count-other-release"
fi

for preset in default asan fuzz win64 cross other-release core; do
  count="$work/count-$preset"
  [ -f "$count" ] || continue
  read -r p f s k <"$count"
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + ${k:-0}))
  [ "$s" -eq 0 ] || status=1
done
# A lane that ended without a count (killed, or its preset never ran).
for lane in "${lanes[@]}"; do
  case $lane in linux) want=default ;; windows) want=win64 ;; core) want=asan ;; esac
  [ -f "$work/count-$want" ] || { echo "the $lane lane left no result"; status=1; failed=$((failed + 1)); }
done

# Each other release's run ends on its own summary line.
retried=$(grep -c . "$VELKIN_TEST_RETRIES")
all_passed=$passed all_failed=$failed all_skipped=$skipped all_retried=$retried
counts=("$(release_name "$here"): $passed passed, $failed failed, $skipped skipped$(retries "$retried")")
summary='^Summary: ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped(; ([0-9]+) retried starts? of a desktop)?$'
for r in "${roots[@]}"; do
  line=$(grep -E "$summary" "$work/root-$r.log" | tail -1)
  if [ -z "$line" ]; then
    echo "the $(release_name "$r") run left no result"
    p=0 f=1 k=0 t=0
  else
    read -r p f k t < <(sed -E "s/$summary/\\1 \\2 \\3 \\5/" <<<"$line")
  fi
  t=${t:-0}
  # A run that counted no failure and still failed (its exit status is in
  # its last line) fails this one too.
  grep -q '^exit status 0$' "$work/root-$r.log" || status=1
  [ "$f" -eq 0 ] || status=1
  all_passed=$((all_passed + p)) all_failed=$((all_failed + f)) all_skipped=$((all_skipped + k))
  all_retried=$((all_retried + t))
  counts+=("$(release_name "$r"), in a root: $p passed, $f failed, $k skipped$(retries "$t")")
done

# Where the time went: each preset's configure and build, its tests (all at
# once, -j), and the slowest tests of this release.
echo
echo "Time on $(release_name "$here"), $(nproc) CPUs, $SECONDS s in all:"
cat "$work"/time-* 2>/dev/null | while read -r preset build tests; do
  printf '  %-8s build %4d s, tests %4d s\n' "$preset" "$build" "$tests"
done
echo "  the 10 slowest tests:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$work"/ctest-*.log |
  sort -rn | head -10 | awk '{ printf "    %7.1f s  %s\n", $1, $2 }'

echo
if [ -s "$VELKIN_TEST_RETRIES" ]; then
  echo "Desktops started again after a failed start:"
  sed 's/^/  /' "$VELKIN_TEST_RETRIES"
fi
[ ${#roots[@]} -eq 0 ] || printf '%s\n' "${counts[@]}"
echo "Summary: $all_passed passed, $all_failed failed, $all_skipped skipped$(retries "$all_retried")"
exit $status
