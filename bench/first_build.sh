#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The first build of the CUDA flavour against its floor, a one-file CMake project whose kernel
# calls curand_init (bench/first_build/): each configured and built afresh RUNS times, in turn,
# so that a load on the machine falls on both alike, with the same CMake, generator, nvcc and
# -j. Prints the median seconds of wall time (/usr/bin/time) of each step and each build's
# ratio to the floor. Needs GNU time (Debian: time) and a CUDA toolkit; GoogleTest for the
# build with tests.
# Usage: bench/first_build.sh [RUNS] [JOBS]   (defaults 3 and 6; nvcc from CUDACXX or PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3} jobs=${2:-6}
[ -x /usr/bin/time ] || { echo "GNU time is needed: apt-get install time" >&2; exit 1; }
nvcc=${CUDACXX:-$(command -v nvcc || echo /usr/local/cuda/bin/nvcc)}
[ -x "$nvcc" ] || { echo "no nvcc: set CUDACXX" >&2; exit 1; }
out=$PWD/bench/out/first-build
rm -rf "$out"
mkdir -p "$out"

# seconds FILE COMMAND...: COMMAND's wall time appended to FILE; its output to FILE.log
seconds() {
  local file=$1
  shift
  /usr/bin/time -f %e -a -o "$file" "$@" >>"$file.log" 2>&1 ||
    { echo "failed: $* (see $file.log)" >&2; exit 1; }
}

# build NAME SOURCE CMAKE_OPTION...: a fresh configure and build of SOURCE, timed
build() {
  local name=$1 source=$2 dir=$out/$1-tree
  shift 2
  rm -rf "$dir"
  seconds "$out/$name.configure" cmake -S "$source" -B "$dir" -DCMAKE_CUDA_COMPILER="$nvcc" "$@"
  seconds "$out/$name.build" cmake --build "$dir" -j "$jobs"
}

for _ in $(seq "$runs"); do
  build floor bench/first_build
  build gpurand . -DGPURAND_CUDA=ON -DBUILD_TESTING=OFF
  build gpurand-tests . -DGPURAND_CUDA=ON -DBUILD_TESTING=ON
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
floor_total=0
echo "| build | configure | build | total | ratio to the floor |"
echo "|---|---|---|---|---|"
for name in floor gpurand gpurand-tests; do
  configure=$(median "$out/$name.configure")
  made=$(median "$out/$name.build")
  total=$(awk -v c="$configure" -v b="$made" 'BEGIN { printf "%.1f", c + b }')
  [ "$name" != floor ] || floor_total=$total
  awk -v n="$name" -v c="$configure" -v b="$made" -v t="$total" -v f="$floor_total" \
    'BEGIN { printf "| %s | %.1f s | %.1f s | %.1f s | %.2fx |\n", n, c, b, t, t / f }'
done
echo
echo "Medians of $runs runs each, -j $jobs, $("$nvcc" --version | sed -n 's/.*release \([0-9.]*\).*/CUDA \1/p'), load average $(cut -d' ' -f1-3 /proc/loadavg)."
