#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time, all at once,
# starting from the seed corpus in fuzz/corpus (which they do not change),
# with inputs as long as each target sets (fuzz/longest_input.cpp).
#   scripts/fuzz.sh [SECONDS]    default 60 seconds for each target
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages "${TEST_PACKAGES[@]}"
seconds=${1:-60}
cmake --workflow --preset fuzz
work=build/fuzz/runs
rm -rf "$work"
pids=()
for target in shown_text_fuzzer record_entries_fuzzer age_fuzzer; do
  mkdir -p "$work/$target/corpus"
  cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
  # A finding is written into the target's folder and ends its run with a
  # status other than 0.
  build/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$target/" "$work/$target/corpus" > "$work/$target/log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for target in shown_text_fuzzer record_entries_fuzzer age_fuzzer; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
  echo "$target: ${runs:-no} inputs in $seconds s"
done
if [ "$status" -ne 0 ]; then
  echo "A fuzz target found a failing input; see the logs and inputs in $work" >&2
  tail -n 30 "$work"/*/log >&2
fi
exit "$status"
