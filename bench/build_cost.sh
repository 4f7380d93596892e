#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a flavour's build and tests cost in CPU time: each workflow preset, from an empty build
# folder, configured, built and tested as `cmake --workflow --preset P` does, step by step so
# that the build's share shows; user plus system time of each step and all its children, as
# GNU time counts them (Debian: time), and the median of RUNS runs (2 unless given). The
# builds use CMAKE_BUILD_PARALLEL_LEVEL jobs (6 unless set), ctest one test at a time unless
# CTEST_PARALLEL_LEVEL says otherwise. A preset's build folder must be build-PRESET, as it is
# for those of this machine's own CPU.
# Usage: bench/build_cost.sh [-n RUNS] [PRESET...]
#        (default: emulated sanitized cuda cuda-sanitized)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -n -- "$@"
runs=2
if [ "${1:-}" = -n ]; then
  [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage_error "-n takes a number of runs"
  runs=$2
  shift 2
fi
for preset; do
  [[ $preset != -* ]] || usage_error "-n comes before the presets"
done
[ -x /usr/bin/time ] || { echo "GNU time is needed: apt-get install time" >&2; exit 1; }
[ $# -gt 0 ] || set -- emulated sanitized cuda cuda-sanitized
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}

out=$PWD/bench/out/build-cost
mkdir -p "$out"

# The CPU seconds of a command, its output kept in LOG: cpu_seconds LOG COMMAND...
cpu_seconds() {
  local log=$1 times
  shift
  times=$(mktemp "$out/times.XXXXXX")
  if ! /usr/bin/time -o "$times" -f '%U %S' "$@" >"$log" 2>&1; then
    rm -f "$times"
    echo "failed: $* (see $log)" >&2
    return 1
  fi
  awk '{ printf "%.1f\n", $1 + $2 }' "$times"
  rm -f "$times"
}

median() {
  sort -n | awk '{ v[NR] = $1 }
    END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "| preset | configure | build | test | total (CPU s, median of $runs) |"
echo "|---|---|---|---|---|"
for preset in "$@"; do
  for step in configure build test total; do : >"$out/$preset.$step"; done
  for ((run = 1; run <= runs; run++)); do
    rm -rf "build-$preset"
    configure=$(cpu_seconds "$out/$preset.configure.log" cmake --preset "$preset")
    [ -f "build-$preset/CMakeCache.txt" ] ||
      { echo "the $preset preset does not build in build-$preset" >&2; exit 1; }
    build=$(cpu_seconds "$out/$preset.build.log" cmake --build --preset "$preset")
    test=$(cpu_seconds "$out/$preset.test.log" ctest --preset "$preset")
    echo "$configure" >>"$out/$preset.configure"
    echo "$build" >>"$out/$preset.build"
    echo "$test" >>"$out/$preset.test"
    awk -v a="$configure" -v b="$build" -v c="$test" 'BEGIN { printf "%.1f\n", a + b + c }' \
      >>"$out/$preset.total"
  done
  echo "| $preset | $(median <"$out/$preset.configure") | $(median <"$out/$preset.build")" \
    "| $(median <"$out/$preset.test") | $(median <"$out/$preset.total") |"
done
