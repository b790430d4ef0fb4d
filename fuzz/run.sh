#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seeds, keeping what it finds in a corpus
# folder beside the binary, and prints its executions per second and in total.
# usage: fuzz/run.sh BINARY SEEDS_DIR SECONDS
set -euo pipefail
bin=$1 seeds=$2 seconds=$3
name=$(basename "$bin")
corpus="$(dirname "$bin")/corpus/$name"
mkdir -p "$corpus"
log="$(dirname "$bin")/$name.log"
status=0
"$bin" -max_total_time="$seconds" -print_final_stats=1 -max_len=70000 -rss_limit_mb=2048 \
  -artifact_prefix="$(dirname "$bin")/$name-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
echo "$name: ${execs:-?} executions in ${seconds} s (${rate:-?} per second), corpus $(ls "$corpus" | wc -l) inputs"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  exit "$status"
fi
