#!/usr/bin/env bash
# Builds every flavour of gpurand and runs its tests: with the CUDA runtime built in (where
# the toolkit is installed; its host side also runs on a stand-in runtime of our own, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, and one more build links NVIDIA's
# shared runtime instead of the static one), the emulated device alone, the emulated device
# under the same sanitizers, and a bounded fuzzing run of the scan.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_seconds=${GPURAND_FUZZ_SECONDS:-60}

flavour() {
  local dir=$1
  shift
  echo "=== $dir: $*"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

echo "=== build-fuzz: the scan under libFuzzer for ${fuzz_seconds} s"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DGPURAND_CUDA=OFF -DGPURAND_FUZZ=ON
cmake --build build-fuzz -j "$jobs" --target fuzz_scan
mkdir -p build-fuzz/corpus
if ! build-fuzz/tests/fuzz_scan -max_total_time="$fuzz_seconds" -print_final_stats=1 \
  build-fuzz/corpus >build-fuzz/fuzz.log 2>&1; then
  cat build-fuzz/fuzz.log
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' build-fuzz/fuzz.log

if command -v nvcc >/dev/null 2>&1 || [ -x /usr/local/cuda/bin/nvcc ]; then
  flavour build-cuda -DGPURAND_CUDA=ON
  # The program alone, with NVIDIA's shared runtime instead of the static one.
  echo "=== build-cuda-shared: -DGPURAND_CUDA=ON -DCMAKE_CUDA_RUNTIME_LIBRARY=Shared"
  cmake -S . -B build-cuda-shared -DGPURAND_CUDA=ON -DCMAKE_CUDA_RUNTIME_LIBRARY=Shared
  cmake --build build-cuda-shared -j "$jobs" --target gpurand
  ctest --test-dir build-cuda-shared --output-on-failure --no-tests=error -R '^CudaRuntimeLibrary\.'
  # The host side of the CUDA flavour, and the stand-in runtime it runs on, under the sanitizers.
  flavour build-cuda-sanitized -DGPURAND_CUDA=ON -DGPURAND_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  echo "=== no CUDA toolkit here: the CUDA flavour is not built"
fi
flavour build-emulated -DGPURAND_CUDA=OFF
flavour build-sanitized -DGPURAND_CUDA=OFF -DGPURAND_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

