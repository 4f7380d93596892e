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
# Names each configuration with its result, as ctest's JUnit file gives it, and fails unless
# every gpu-labelled test ran and passed on every one: a skipped one fails it too.
# Usage: [GPGPUSIM_ROOT=DIR] [GPURAND_GPU_SIMULATOR_BUILDER=SCRIPT] check_gpu_simulator.sh
set -euo pipefail
# Both variables may name folders relative to where the script was started.
simulator=${GPGPUSIM_ROOT:+$(realpath -m "$GPGPUSIM_ROOT")}
builder=${GPURAND_GPU_SIMULATOR_BUILDER:+$(realpath -m "$GPURAND_GPU_SIMULATOR_BUILDER")}
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -eq 0 ] || usage_error "it takes no arguments: $*"

build="build-gpu-simulator"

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

# The tests and the simulator's runs keep their files in folders of their own under TMPDIR;
# this run gives them one of its own and fails if they leave anything in it.
private_tmpdir gpurand-check-gpu-simulator

mkdir -p "$build"
junit=$PWD/$build/gpu-tests.xml
echo "=== the gpu-simulator preset: the gpu tests on GPGPU-Sim ($simulator)," \
  "configurations ${configs[*]}"
on_every_core
export GPGPUSIM_ROOT=$simulator
# CUDA 13's headers in /usr/local/include would come before 11.8's own. The preset names
# Debian's CUDA 11.8, which its build requires, and the JUnit file that ctest writes.
status=0
rm -f "$junit"
usr_local_hidden_if_needed cmake --workflow --preset gpu-simulator || status=$?

# Each configuration's test, as ctest's JUnit file reports it.
echo "=== the gpu tests on each configuration of GPGPU-Sim"
[ -e "$junit" ] || fail "the gpu-simulator preset wrote no $junit (exit $status)"
results=$(junit_results "$junit")
failed=()
for config in "${configs[@]}"; do
  result=$(awk -v name="OnGpuSimulator.$config" '$1 == name { print $2 }' <<<"$results")
  echo "$config: ${result:-not run}"
  [ "$result" = passed ] || failed+=("$config")
done
[ ${#failed[@]} -eq 0 ] || fail "the gpu tests did not all pass on ${failed[*]}"
if [ "$status" -ne 0 ] || grep -qv ' passed$' <<<"$results"; then
  fail "the gpu-simulator preset failed or skipped tests (see above)"
fi
nothing_left_behind "the gpu tests"
