#!/usr/bin/env bash
# Whole-process time of gpurand against a minimal C program that prints as many numbers,
# and of the largest block count against one block. Needs hyperfine (Debian: hyperfine).
# Usage: bench/startup.sh [BUILD_DIR...]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine" >&2; exit 1; }
[ $# -gt 0 ] || set -- build

out=bench/out
mkdir -p "$out"
cc -O2 -o "$out/floor" bench/floor.c

for build in "$@"; do
  program="$build/gpurand"
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
  name=$(basename "$build")
  echo "== $program"
  hyperfine -N --warmup 100 --runs 2000 --export-json "$out/$name.json" \
    "$out/floor" "$program -b 1 -t 1024" "$program -b 2147483647 -t 1024" "$program -v" \
    >/dev/null
  python3 - "$out/$name.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
floor = results[0]["mean"]
one_block = results[1]["mean"]
print(f"| command | mean | σ | vs floor |")
print(f"|---|---|---|---|")
for r in results:
    print(f"| `{r['command'].split('/')[-1]}` | {r['mean']*1e3:.3f} ms | {r['stddev']*1e3:.3f} ms | {r['mean']/floor:.2f}x |")
print(f"\n-b 2147483647 against -b 1: {results[2]['mean']/one_block:.3f}x")
PY
done
