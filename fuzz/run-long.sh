#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset's build to at least RUNS
# executions (default 1,000,000), all targets side by side, and prints the
# executions and crashes of each. A crash does not end a target's run: it is
# counted, its input kept, and fuzzing goes on until the executions are done.
# Usage: fuzz/run-long.sh [RUNS]   (after: cmake --preset fuzz && cmake --build --preset fuzz)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VELKIN_FUZZ_BUILD:-$here/../build/fuzz/fuzz}
runs=${1:-1000000}
out=$build/long
mkdir -p "$out"

targets=()
for t in "$build"/*_fuzz; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build: build the fuzz preset first" >&2; exit 2; }

run_target() {
  local name=$1 done=0 crashes=0 rounds=0 log executed
  local work=$out/$name
  rm -rf "$work"; mkdir -p "$work/corpus" "$work/artifacts"
  while [ "$done" -lt "$runs" ] && [ "$rounds" -lt 50 ]; do
    rounds=$((rounds + 1))
    log=$work/round-$rounds.log
    "$build/$name" -runs=$((runs - done)) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$here/corpus/$name" >"$log" 2>&1
    local status=$?
    executed=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
    done=$((done + ${executed:-0}))
    [ "$status" -eq 0 ] && break
    crashes=$((crashes + 1))
    # An empty round means the target cannot even start: stop there.
    [ "${executed:-0}" -eq 0 ] && break
  done
  echo "$name $done $crashes" >"$work/result"
}

for name in "${targets[@]}"; do run_target "$name" & done
wait

status=0
printf '%-22s %12s %8s\n' target executions crashes
for name in "${targets[@]}"; do
  read -r _ executed crashes <"$out/$name/result"
  printf '%-22s %12s %8s\n' "$name" "$executed" "$crashes"
  [ "$crashes" -eq 0 ] && [ "$executed" -ge "$runs" ] || status=1
done
echo "inputs of any crash: $out/<target>/artifacts/"
exit $status
