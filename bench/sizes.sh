#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the device code costs in size: the program alone (the default Release build, no
# tests) with the emulated device only, and with the CUDA runtime built in for each choice
# of CMAKE_CUDA_ARCHITECTURES that docs/cuda.md weighs (not set, all-major and all): the
# program's size and its device code's (the .nv_fatbin section), and from the `all` build
# the machine code of each architecture and the PTX as cuobjdump extracts them. Sizes in KB
# of 1024 bytes and MB of 1024 KB. Builds in bench/out/sizes/ with CMAKE_BUILD_PARALLEL_LEVEL
# jobs (6 unless set). Needs a CUDA toolkit, the cuobjdump of its generation (beside nvcc,
# else on PATH, as the build takes it) and binutils.
# Usage: bench/sizes.sh   (nvcc from CUDACXX, else PATH, else /usr/local/cuda/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -eq 0 ] || usage_error "it takes no arguments: $*"
nvcc=${CUDACXX:-$(command -v nvcc || echo /usr/local/cuda/bin/nvcc)}
[ -x "$nvcc" ] || { echo "no nvcc: set CUDACXX" >&2; exit 1; }
cuobjdump=$(dirname "$nvcc")/cuobjdump
[ -x "$cuobjdump" ] || cuobjdump=$(command -v cuobjdump) ||
  { echo "no cuobjdump beside $nvcc or on PATH" >&2; exit 1; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
out=$PWD/bench/out/sizes
rm -rf "$out"
mkdir -p "$out"

# build NAME CMAKE_OPTION...: the program alone, configured and built afresh in $out/NAME
build() {
  local name=$1
  shift
  { cmake -S . -B "$out/$name" -DBUILD_TESTING=OFF "$@" &&
    cmake --build "$out/$name" --target gpurand; } >"$out/$name.log" 2>&1 ||
    { echo "failed: the $name build (see $out/$name.log)" >&2; exit 1; }
}
# The size of a file, or of the ELF section named, in bytes.
bytes() { stat -c %s "$1"; }
section_bytes() { size -A "$1" | awk -v name="$2" '$1 == name { print $2 }'; }
# In KB below a MB, else in MB.
shown() {
  awk -v b="$1" 'BEGIN { if (b < 1048576) printf "%.0f KB", b / 1024; else printf "%.2f MB", b / 1048576 }'
}

build emulated -DGPURAND_CUDA=OFF
echo "The emulated device alone: gpurand $(shown "$(bytes "$out/emulated/gpurand")")"
echo
echo "| CMAKE_CUDA_ARCHITECTURES | device code (.nv_fatbin) | gpurand | the rest |"
echo "|---|---|---|---|"
for architectures in "" all-major all; do
  name=cuda-${architectures:-oldest}
  build "$name" -DGPURAND_CUDA=ON -DCMAKE_CUDA_COMPILER="$nvcc" \
    ${architectures:+-DCMAKE_CUDA_ARCHITECTURES=$architectures}
  program=$out/$name/gpurand
  fatbin=$(section_bytes "$program" .nv_fatbin)
  echo "| ${architectures:-not set} | $(shown "$fatbin") | $(shown "$(bytes "$program")")" \
    "| $(shown "$(($(bytes "$program") - fatbin))") |"
  [ -n "$architectures" ] || oldest_fatbin=$fatbin
done
echo
echo "In the all build, as cuobjdump extracts them:"
mkdir -p "$out/extracted"
cd "$out/extracted"
"$cuobjdump" -xelf all -xptx all "$out/cuda-all/gpurand" >/dev/null
printf '%s\n' * | sort -V | while read -r file; do
  echo "- $file: $(shown "$(bytes "$file")")"
done
oldest=$(printf '%s\n' ./*.cubin | sort -V | head -n 1)
# readelf gives a large symbol's size in hexadecimal.
tables=0
for size in $(readelf -sW "$oldest" | awk '$8 ~ /^precalc_xorwow/ { print $3 }'); do
  tables=$((tables + size))
done
echo "- of ${oldest#./}, cuRAND's XORWOW skip-ahead tables: $(shown "$tables")"
echo "- the oldest build's device code less its machine code (the PTX, compressed):" \
  "$(shown "$((oldest_fatbin - $(bytes "$oldest")))")"
echo
echo "$("$nvcc" --version | sed -n 's/.*release \([0-9.]*\), V\([0-9.]*\).*/CUDA \2/p')," \
  "$(uname -m)."
