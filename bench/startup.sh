#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process time of gpurand against a minimal C program that prints as many numbers,
# and of the largest block count against one block. Wall time is noisy on a shared machine,
# so the user-space instructions of one run (callgrind) are counted as well; they repeat to
# the instruction. Needs hyperfine and valgrind (Debian: hyperfine, valgrind).
# Usage: bench/startup.sh [BUILD_DIR...]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in hyperfine valgrind; do
  command -v $tool >/dev/null || { echo "$tool is needed: apt-get install $tool" >&2; exit 1; }
done
[ $# -gt 0 ] || set -- build

out=bench/out
mkdir -p "$out"
cc -O2 -o "$out/floor" bench/floor.c

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p'
}

for build in "$@"; do
  program="$build/gpurand"
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
  name=$(basename "$build")
  echo "== $program"
  hyperfine -N --warmup 100 --runs 2000 --export-json "$out/$name.json" \
    "$out/floor" "$program -b 1 -t 1024" "$program -b 2147483647 -t 1024" "$program -v" \
    >/dev/null
  counts=$(for command in "$out/floor" "$program -b 1 -t 1024" "$program -b 2147483647 -t 1024" \
    "$program -v"; do
    # shellcheck disable=SC2086
    instructions $command
  done | paste -sd,)
  python3 - "$out/$name.json" "$counts" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
counts = [int(c) for c in sys.argv[2].split(",")]
floor = results[0]["mean"]
one_block = results[1]["mean"]
print("| command | mean | σ | vs floor | instructions | vs floor |")
print("|---|---|---|---|---|---|")
for r, count in zip(results, counts):
    print(f"| `{r['command'].split('/')[-1]}` | {r['mean']*1e3:.3f} ms | {r['stddev']*1e3:.3f} ms"
          f" | {r['mean']/floor:.2f}x | {count:,} | {count/counts[0]:.2f}x |")
print(f"\n-b 2147483647 against -b 1: {results[2]['mean']/one_block:.3f}x")
PY
done
