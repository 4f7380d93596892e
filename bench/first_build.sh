#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The first build of the CUDA flavour against its floor, a one-file CMake project whose kernel
# calls curand_init (bench/first_build/): each configured and built afresh RUNS times, in turn,
# so that a load on the machine falls on all alike, with the same CMake, generator, nvcc and
# -j. Given another gpurand source tree (a checkout of an older commit), its builds run in the
# same turns. Prints the medians of each step's wall time and of the CPU time (user and
# system, of all the processes) that it took (/usr/bin/time), and each build's ratio to the
# floor. Needs GNU time (Debian: time) and a CUDA toolkit; GoogleTest for the build with tests.
# Usage: bench/first_build.sh [RUNS] [JOBS] [OTHER_SOURCE]
#        (defaults 3 and 6; nvcc from CUDACXX or PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -le 3 ] || usage_error "three arguments at most: $*"
runs=${1:-3} jobs=${2:-6} other=${3:+$(realpath "$3")}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage_error "RUNS is a number: $runs"
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage_error "JOBS is a number: $jobs"
[ -x /usr/bin/time ] || { echo "GNU time is needed: apt-get install time" >&2; exit 1; }
nvcc=${CUDACXX:-$(command -v nvcc || echo /usr/local/cuda/bin/nvcc)}
[ -x "$nvcc" ] || { echo "no nvcc: set CUDACXX" >&2; exit 1; }
out=$PWD/bench/out/first-build
rm -rf "$out"
mkdir -p "$out"

# timed FILE COMMAND...: COMMAND's wall and CPU seconds appended to FILE; its output to FILE.log
timed() {
  local file=$1
  shift
  /usr/bin/time -f '%e %U %S' -a -o "$file" "$@" >>"$file.log" 2>&1 ||
    { echo "failed: $* (see $file.log)" >&2; exit 1; }
}

# build NAME SOURCE CMAKE_OPTION...: a fresh configure and build of SOURCE, timed
build() {
  local name=$1 source=$2 dir=$out/$1-tree
  shift 2
  rm -rf "$dir"
  timed "$out/$name.configure" cmake -S "$source" -B "$dir" -DCMAKE_CUDA_COMPILER="$nvcc" "$@"
  timed "$out/$name.build" cmake --build "$dir" -j "$jobs"
}

names=(floor gpurand gpurand-tests)
[ -z "$other" ] || names+=(other other-tests)
for _ in $(seq "$runs"); do
  build floor bench/first_build
  build gpurand . -DGPURAND_CUDA=ON -DBUILD_TESTING=OFF
  if [ -n "$other" ]; then build other "$other" -DGPURAND_CUDA=ON -DBUILD_TESTING=OFF; fi
  build gpurand-tests . -DGPURAND_CUDA=ON -DBUILD_TESTING=ON
  if [ -n "$other" ]; then build other-tests "$other" -DGPURAND_CUDA=ON -DBUILD_TESTING=ON; fi
done

# median FILE COLUMN: the median of a column of FILE
median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
# cpu FILE: the median of user plus system seconds
cpu() { awk '{ print $2 + $3 }' "$1" >"$1.cpu" && median "$1.cpu" 1; }

echo "| build | configure | build | total | ratio to the floor | CPU: configure | build | total | ratio |"
echo "|---|---|---|---|---|---|---|---|---|"
for name in "${names[@]}"; do
  configure=$(median "$out/$name.configure" 1) made=$(median "$out/$name.build" 1)
  cpu_configure=$(cpu "$out/$name.configure") cpu_made=$(cpu "$out/$name.build")
  if [ "$name" = floor ]; then
    floor_total=$(awk -v c="$configure" -v b="$made" 'BEGIN { print c + b }')
    floor_cpu=$(awk -v c="$cpu_configure" -v b="$cpu_made" 'BEGIN { print c + b }')
  fi
  awk -v n="$name" -v c="$configure" -v b="$made" -v f="$floor_total" -v cc="$cpu_configure" \
    -v cb="$cpu_made" -v fc="$floor_cpu" 'BEGIN {
      printf "| %s | %.1f s | %.1f s | %.1f s | %.2fx | %.1f s | %.1f s | %.1f s | %.2fx |\n",
        n, c, b, c + b, (c + b) / f, cc, cb, cc + cb, (cc + cb) / fc }'
done
echo
echo "Medians of $runs runs each, -j $jobs," \
  "$("$nvcc" --version | sed -n 's/.*release \([0-9.]*\).*/CUDA \1/p'), load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the end.${other:+ other: $other.}"
