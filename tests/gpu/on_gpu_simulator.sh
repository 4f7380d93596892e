#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a program of the CUDA flavour, linked with the shared CUDA runtime, on GPGPU-Sim:
#
#   GPURAND_GPU_SIMULATOR_CONFIG=CONFIG_DIR tests/gpu/on_gpu_simulator.sh SIMULATOR_LIB_DIR \
#     PROGRAM [ARGUMENT...]
#
# The simulator's libcudart.so (in SIMULATOR_LIB_DIR) comes first on the library path; the
# program runs in a folder of its own under TMPDIR, which holds a copy of the simulator's
# configuration (CONFIG_DIR, one of its configs/tested-cfgs/*: the GPU that it models) and
# takes the scratch files that the simulator writes into its working folder, and which goes
# when the program ends. The simulator's own messages go to a log in that folder, so that
# the program's standard output and error stay its own, byte for byte; when the program dies
# of a signal (the simulator aborts on what it cannot run), the end of that log follows on
# standard error. Exits with the program's status.
#
# Functional simulation (every %clock reading 0) unless PTX_SIM_MODE_FUNC=0 asks for the
# cycle-level one.
set -uo pipefail
# Paths relative to here name the same files from the scratch folder.
lib=$(cd "$1" && pwd) || exit 1
if [ -z "${GPURAND_GPU_SIMULATOR_CONFIG:-}" ]; then
  echo "on_gpu_simulator.sh: GPURAND_GPU_SIMULATOR_CONFIG names no configuration" >&2
  exit 1
fi
config=$(cd "$GPURAND_GPU_SIMULATOR_CONFIG" && pwd) || exit 1
shift
case $1 in
  /*) ;;
  */*) set -- "$PWD/$1" "${@:2}" ;;
esac

folder=$(mktemp -d "${TMPDIR:-/tmp}/gpurand-gpu-simulator.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
cp "$config"/* "$folder"/ || exit 1
cd "$folder" || exit 1

# CUDA_INSTALL_PATH: the simulator extracts the device code with that toolkit's cuobjdump.
LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  CUDA_INSTALL_PATH=/usr \
  PTX_SIM_USE_PTX_FILE=1.ptx PTX_SIM_KERNELFILE=_1.ptx CUOBJDUMP_SIM_FILE=jj \
  PTX_SIM_MODE_FUNC="${PTX_SIM_MODE_FUNC:-1}" \
  GPGPUSIM_LOG="$folder/simulator.log" \
  "$@"
status=$?
if [ "$status" -ge 128 ] && [ -s simulator.log ]; then
  echo "--- the end of GPGPU-Sim's log:" >&2
  tail -n 20 simulator.log >&2
fi
exit "$status"
