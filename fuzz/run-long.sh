#!/usr/bin/env bash
# The open-ended fuzz campaign, beside the bounded fuzz tests of the gate
# (ctest --preset fuzz, a fixed number of inputs from a fixed seed). Runs
# every fuzz target of the fuzz preset's build, from its committed corpus
# and the inputs that once found a fault (fuzz/found/), either to at least
# RUNS executions (default 1,000,000) or for SECONDS each (--time), and
# prints for each target its executions, crashes and the new inputs it found.
# A crash does not end a worker: it is counted, its input kept, and fuzzing
# goes on. A release runs 10,000,000 of each: fuzz/run-long.sh 10000000 (the
# profile file's target, a few hundred inputs a second per worker, takes
# hours).
#
# Usage: fuzz/run-long.sh [--time SECONDS] [--jobs N] [--merge] [RUNS] [TARGET...]
#   (after: cmake --preset fuzz && cmake --build --preset fuzz); all targets
#   of the build unless some are named.
#   --time SECONDS  each target runs for that long instead of to RUNS
#   --jobs N        N workers for each target, one target after another
#                   (without it all targets run side by side, a slow one
#                   split over several workers that share one corpus)
#   --merge         at the end, the new inputs that reach code the committed
#                   corpus does not are added to fuzz/corpus/TARGET/
# What a campaign finds goes into the repository with its mend: a crash's
# input (in build/fuzz/fuzz/long/TARGET/artifacts/) into fuzz/found/TARGET/,
# named for what it found, so that the gate replays it from then on.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VELKIN_FUZZ_BUILD:-$here/../build/fuzz/fuzz}
out=$build/long
cores=$(nproc)
seconds=0 jobs=0 merge=0
while [ $# -gt 0 ]; do
  case $1 in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    -*) sed -n '13,21p' "$0" | sed 's/^# *//' >&2; exit 2 ;;
    *) break ;;
  esac
done
runs=1000000
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/*_fuzz; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build: build the fuzz preset first" >&2; exit 2; }

# Workers per target: the ones that go through a dialog or a profile file
# run a few thousand inputs a second at most, the pure text ones far more.
workers_for() {
  [ "$jobs" -gt 0 ] && { echo "$jobs"; return; }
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

seeds_of() {
  echo "$here/corpus/$1"
  [ -d "$here/found/$1" ] && echo "$here/found/$1"
}

# NAME WORKER_DIR RUNS: one worker's share, in executions or, with --time,
# until the deadline; writes "executions crashes".
run_worker() {
  local name=$1 dir=$2 share=$3 done=0 crashes=0 rounds=0 log executed status this limit
  local round deadline
  round=$(round_for "$name")
  deadline=$(($(date +%s) + seconds))
  mkdir -p "$dir"
  mapfile -t seeds < <(seeds_of "$name")
  while [ "$rounds" -lt 100 ]; do
    if [ "$seconds" -gt 0 ]; then
      limit=$((deadline - $(date +%s)))
      [ "$limit" -gt 0 ] || break
      this=$round
      [ "$this" -gt 0 ] || this=-1
    else
      [ "$done" -lt "$share" ] || break
      limit=0 this=$((share - done))
      [ "$round" -gt 0 ] && [ "$this" -gt "$round" ] && this=$round
    fi
    rounds=$((rounds + 1))
    log=$dir/round-$rounds.log
    ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} \
    "$build/$name" -runs="$this" -max_total_time="$limit" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$out/$name/artifacts/" "$out/$name/corpus" \
      "${seeds[@]}" >"$log" 2>&1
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

run_target() {
  local name=$1 n w
  rm -rf "${out:?}/$name"
  mkdir -p "$out/$name/corpus" "$out/$name/artifacts"
  n=$(workers_for "$name")
  for ((w = 1; w <= n; w++)); do
    run_worker "$name" "$out/$name/worker-$w" $(((runs + n - 1) / n)) &
  done
}

for name in "${targets[@]}"; do
  run_target "$name"
  [ "$jobs" -gt 0 ] && wait
done
wait

status=0
printf '%-22s %12s %8s %12s\n' target executions crashes new-inputs
for name in "${targets[@]}"; do
  total=0 crashed=0
  for r in "$out/$name"/worker-*/result; do
    read -r executed crashes <"$r"
    total=$((total + executed)); crashed=$((crashed + crashes))
  done
  found=$(find "$out/$name/corpus" -type f | wc -l)
  printf '%-22s %12s %8s %12s\n' "$name" "$total" "$crashed" "$found"
  [ "$crashed" -eq 0 ] || status=1
  [ "$seconds" -gt 0 ] || [ "$total" -ge "$runs" ] || status=1
  if [ "$merge" -eq 1 ] && [ "$found" -gt 0 ]; then
    before=$(find "$here/corpus/$name" -type f | wc -l)
    "$build/$name" -merge=1 "$here/corpus/$name" "$out/$name/corpus" >"$out/$name/merge.log" 2>&1 ||
      { echo "merge of $name failed: $out/$name/merge.log"; status=1; }
    echo "  merged into fuzz/corpus/$name: $(($(find "$here/corpus/$name" -type f | wc -l) - before)) inputs"
  fi
done
echo "inputs of any crash: $out/<target>/artifacts/"
exit $status
