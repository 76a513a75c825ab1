#!/bin/sh
# One fuzz target as a test: TARGET WORKDIR RUNS SEED DIR...
# Replays every input of the DIRs (the committed corpus and the inputs that
# once found a fault, fuzz/found/), then mutates from them until RUNS inputs
# have run, from the fixed SEED: two runs of one build do the same
# executions and add the same inputs, whatever the machine's speed. New
# inputs go to WORKDIR/corpus, emptied first; a crash, a leak, undefined
# behaviour or an allocation over the limit fails the test and leaves its
# input in WORKDIR/artifacts. Prints the run's figures and a digest of the
# inputs it added, to compare two runs by.
set -eu
target=$1 work=$2 runs=$3 seed=$4
shift 4
rm -rf "$work/corpus" "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"
# Only a hung input runs into the timeout: it stretches with the machine.
timeout=$((10 * ${VELKIN_TEST_TIME_SCALE:-1}))
# The fuzzer takes the operands of the program's comparisons as words to
# insert, addresses among them: with the addresses the same from run to run
# (no address randomization, and the sanitizer's allocator never handing
# memory back to the system on a timer) the same inputs follow.
same_addresses=""
setarch "$(uname -m)" -R true 2>/dev/null && same_addresses="setarch $(uname -m) -R"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1"
status=0
$same_addresses "$target" -seed="$seed" -runs="$runs" -reload=0 -timeout="$timeout" \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$@" \
  >"$work/log" 2>&1 || status=$?
[ -n "$same_addresses" ] || echo "no setarch -R here: addresses, and so the inputs tried, may differ between runs"
cat "$work/log"
executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
added=$(find "$work/corpus" -type f | wc -l)
digest=$(cd "$work/corpus" && find . -type f | sort | sha256sum | cut -c1-16)
echo "fuzz run: seed $seed, ${executed:-0} executions, $added inputs added, digest $digest"
exit $status
