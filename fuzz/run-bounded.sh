#!/bin/sh
# One fuzz target for a bounded time over its seeds: TARGET WORKDIR SEEDS SECONDS RUNS.
# Fails when the target finds a crash, a leak or undefined behaviour.
set -eu
target=$1 work=$2 seeds=$3 seconds=$4 runs=$5
mkdir -p "$work/corpus" "$work/artifacts"
exec "$target" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
