#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset's build to at least RUNS
# executions (default 1,000,000) and prints the executions and crashes of
# each. All targets run side by side; a slow target is split over several
# workers that share one corpus. A crash does not end a worker: it is
# counted, its input kept, and fuzzing goes on until the executions are done.
# A release runs 10,000,000 of each: fuzz/run-long.sh 10000000 (the profile
# file's target, a few hundred inputs a second per worker, takes hours).
# Usage: fuzz/run-long.sh [RUNS [TARGET...]]
#   (after: cmake --preset fuzz && cmake --build --preset fuzz); all targets
#   of the build unless some are named.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VELKIN_FUZZ_BUILD:-$here/../build/fuzz/fuzz}
runs=${1:-1000000}
shift $(($# > 0 ? 1 : 0))
out=$build/long
cores=$(nproc)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/*_fuzz; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build: build the fuzz preset first" >&2; exit 2; }

# Workers per target: the ones that go through a dialog or a profile file
# run a few thousand inputs a second at most, the pure text ones far more.
workers_for() {
  case $1 in
    qt_profile_fuzz) echo $(( cores > 10 ? cores - 6 : 2 )) ;;
    settings_load_fuzz) echo 4 ;;
    count_text_fuzz) echo 2 ;;
    *) echo 1 ;;
  esac
}

# Inputs per process for a target whose sanitized process grows by itself
# (allocator metadata of a toolkit that allocates a lot, not live memory):
# the worker starts a fresh process after that many.
round_for() {
  case $1 in
    qt_profile_fuzz) echo 20000 ;;
    *) echo 0 ;;
  esac
}

# NAME WORKER_DIR RUNS: one worker's share; writes "executions crashes".
run_worker() {
  local name=$1 dir=$2 share=$3 done=0 crashes=0 rounds=0 log executed status this
  local round
  round=$(round_for "$name")
  mkdir -p "$dir"
  while [ "$done" -lt "$share" ] && [ "$rounds" -lt 100 ]; do
    rounds=$((rounds + 1))
    log=$dir/round-$rounds.log
    this=$((share - done))
    [ "$round" -gt 0 ] && [ "$this" -gt "$round" ] && this=$round
    ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} \
    "$build/$name" -runs=$this -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$out/$name/artifacts/" "$out/$name/corpus" "$here/corpus/$name" >"$log" 2>&1
    status=$?
    executed=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
    done=$((done + ${executed:-0}))
    [ "$status" -eq 0 ] && continue
    crashes=$((crashes + 1))
    # A round that ran nothing means the target cannot even start.
    [ "${executed:-0}" -eq 0 ] && break
  done
  echo "$done $crashes" >"$dir/result"
}

for name in "${targets[@]}"; do
  rm -rf "${out:?}/$name"
  mkdir -p "$out/$name/corpus" "$out/$name/artifacts"
  n=$(workers_for "$name")
  for ((w = 1; w <= n; w++)); do
    run_worker "$name" "$out/$name/worker-$w" $(((runs + n - 1) / n)) &
  done
done
wait

status=0
printf '%-22s %12s %8s\n' target executions crashes
for name in "${targets[@]}"; do
  total=0 crashed=0
  for r in "$out/$name"/worker-*/result; do
    read -r executed crashes <"$r"
    total=$((total + executed)); crashed=$((crashed + crashes))
  done
  printf '%-22s %12s %8s\n' "$name" "$total" "$crashed"
  [ "$crashed" -eq 0 ] && [ "$total" -ge "$runs" ] || status=1
done
echo "inputs of any crash: $out/<target>/artifacts/"
exit $status
