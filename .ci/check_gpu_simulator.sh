#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every gpu-labelled test on GPGPU-Sim, which executes the device code's PTX as a GPU
# would, once on each GPU that the simulator's tested configurations (configs/tested-cfgs/)
# model, side by side: the CUDA flavour built with Debian's CUDA 11.8 and the shared runtime,
# the gpu-simulator preset, in build-gpu-simulator/cuda-11.8. The simulator is the one in
# GPGPUSIM_ROOT when that is set (a built GPGPU-Sim: its lib/ and configs/), otherwise the one
# that the builder which GPURAND_GPU_SIMULATOR_BUILDER names builds into
# build-gpu-simulator/gpgpu-sim (run as `BUILDER DEST`, printing the folder of its
# libcudart.so last; as root it installs what its build lacks).
# Names each configuration with its result, and fails unless every gpu-labelled test ran and
# passed on every one: a skipped one fails it too.
set -euo pipefail
# Both variables may name folders relative to where the script was started.
simulator=${GPGPUSIM_ROOT:+$(realpath -m "$GPGPUSIM_ROOT")}
builder=${GPURAND_GPU_SIMULATOR_BUILDER:+$(realpath -m "$GPURAND_GPU_SIMULATOR_BUILDER")}
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh

build="build-gpu-simulator"

if ! { [ -x /usr/bin/nvcc ] && /usr/bin/nvcc --version | grep -q 'release 11\.'; }; then
  fail "Debian's CUDA 11.8 (/usr/bin/nvcc) is not installed: enable contrib non-free in" \
    "APT's sources, then apt-get install --no-install-recommends nvidia-cuda-toolkit" \
    "nvidia-cuda-toolkit-gcc"
fi

if [ -n "$simulator" ]; then
  compgen -G "$simulator/lib/*/*/release/libcudart.so" >/dev/null ||
    fail "GPGPUSIM_ROOT ($simulator) holds no built GPGPU-Sim (no lib/*/*/release/libcudart.so)"
else
  [ -n "$builder" ] || fail "no GPU simulator: set GPGPUSIM_ROOT to a built GPGPU-Sim," \
    "or GPURAND_GPU_SIMULATOR_BUILDER to the script that builds one"
  [ -x "$builder" ] || fail "GPURAND_GPU_SIMULATOR_BUILDER ($builder) is no executable script"
  [ "$(id -u)" = 0 ] || fail "building GPGPU-Sim with $builder needs root; or set GPGPUSIM_ROOT"
  echo "=== $build/gpgpu-sim: GPGPU-Sim"
  lib=$("$builder" "$build/gpgpu-sim" | tail -n 1)
  # GPGPU-Sim keeps its runtime in lib/<compiler>/<CUDA version>/release under its root.
  simulator=$(cd "$lib/../../../.." && pwd)
fi
configs=()
for config_file in "$simulator"/configs/tested-cfgs/*/gpgpusim.config; do
  if [ -e "$config_file" ]; then configs+=("$(basename "$(dirname "$config_file")")"); fi
done
[ ${#configs[@]} -gt 0 ] ||
  fail "GPGPU-Sim ($simulator) has no configs/tested-cfgs/*/gpgpusim.config"

# CUDA 13's headers in /usr/local/include would come before 11.8's own: as root the build
# runs with /usr/local hidden in a private mount namespace.
hide_usr_local=()
if [ "$(id -u)" = 0 ]; then
  hide_usr_local=(without_usr_local)
elif [ -e /usr/local/include/cuda_runtime.h ]; then
  fail "CUDA headers in /usr/local/include shadow CUDA 11.8's: run this as root, which hides them"
fi

# The tests and the simulator's runs keep their files in folders of their own under TMPDIR;
# this run gives them one of its own and fails if they leave anything in it.
private_tmpdir gpurand-check-gpu-simulator

mkdir -p "$build"
log=$build/gpu-tests.log
echo "=== the gpu-simulator preset: the gpu tests on GPGPU-Sim ($simulator)," \
  "configurations ${configs[*]}"
on_every_core
export GPGPUSIM_ROOT=$simulator
status=0
"${hide_usr_local[@]}" cmake --workflow --preset gpu-simulator | tee "$log" || status=$?

# Each configuration's test, as ctest reports it: "Passed", or "Failed", "Skipped", ...
echo "=== the gpu tests on each configuration of GPGPU-Sim"
failed=()
for config in "${configs[@]}"; do
  line=$(grep -E "Test +#[0-9]+: OnGpuSimulator\.$config " "$log" || true)
  result=$(sed -E 's/.* \.+ *(\*\*\*)?//; s/ +/ /g' <<<"$line")
  echo "$config: ${result:-not run}"
  [[ $result == Passed* ]] || failed+=("$config")
done
[ ${#failed[@]} -eq 0 ] || fail "the gpu tests did not all pass on ${failed[*]}"
if [ "$status" -ne 0 ] || grep -q 'The following tests did not run' "$log"; then
  fail "the gpu-simulator preset failed or skipped tests (see above)"
fi
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$log" ||
  fail "the gpu-labelled tests did not all pass"
nothing_left_behind "the gpu tests"
