#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the scan and the escape for GPURAND_FUZZ_SECONDS seconds (60 unless set), from the
# project's seed corpus and with its dictionary; fails on a finding and shows its input.
# Usage: run.sh TARGET SEED_CORPUS DICTIONARY WORK_FOLDER
set -euo pipefail
target=$1 seeds=$2 dictionary=$3 work=$4
seconds=${GPURAND_FUZZ_SECONDS:-60}
if ! [[ $seconds =~ ^[1-9][0-9]{0,6}$ ]]; then
  echo "run.sh: GPURAND_FUZZ_SECONDS must be a whole number of seconds from 1, not '$seconds'" >&2
  exit 1
fi

# What the fuzzer finds to be new goes into the first folder, the build's, kept from run to
# run; the project's seeds are only read.
rm -rf "$work/findings"
mkdir -p "$work/corpus" "$work/findings"
status=0
"$target" -max_total_time="$seconds" -print_final_stats=1 -dict="$dictionary" \
  -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" >"$work/fuzz.log" 2>&1 ||
  status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/fuzz.log"
  for finding in "$work"/findings/*; do
    [ -e "$finding" ] || continue
    echo "=== the input of the finding, $finding (the arguments, split at NUL bytes):"
    od -A d -t x1z "$finding"
  done
  echo "run.sh: the fuzzer failed after $SECONDS s (status $status); its log: $work/fuzz.log" >&2
  exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$work/fuzz.log"
