#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every gpu-labelled test on GPGPU-Sim, which executes the device code's PTX as a GPU
# would: the CUDA flavour built with Debian's CUDA 11.8 and the shared runtime, the
# gpu-simulator preset, in build-gpu-simulator/cuda-11.8. The simulator is the one in
# GPGPUSIM_ROOT when that is set (a built GPGPU-Sim: its lib/ and configs/), otherwise the one
# that ../shared/gpgpu-sim/build builds into build-gpu-simulator/gpgpu-sim (as root: it
# installs what its build lacks).
# Fails unless every gpu-labelled test ran and passed: a skipped one fails it too.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh

build="build-gpu-simulator"

if ! { [ -x /usr/bin/nvcc ] && /usr/bin/nvcc --version | grep -q 'release 11\.'; }; then
  fail "Debian's CUDA 11.8 (/usr/bin/nvcc) is not installed: enable contrib non-free in" \
    "APT's sources, then apt-get install --no-install-recommends nvidia-cuda-toolkit" \
    "nvidia-cuda-toolkit-gcc"
fi

if [ -n "${GPGPUSIM_ROOT:-}" ]; then
  simulator=$GPGPUSIM_ROOT
  compgen -G "$simulator/lib/*/*/release/libcudart.so" >/dev/null ||
    fail "GPGPUSIM_ROOT ($simulator) holds no built GPGPU-Sim (no lib/*/*/release/libcudart.so)"
else
  builder=../shared/gpgpu-sim/build
  [ -x "$builder" ] ||
    fail "no GPU simulator: set GPGPUSIM_ROOT to a built GPGPU-Sim, or provide $builder"
  [ "$(id -u)" = 0 ] || fail "building GPGPU-Sim with $builder needs root; or set GPGPUSIM_ROOT"
  # The simulator's library links libGL, which the builder does not install.
  if ! installed libgl-dev; then
    echo "=== installing libgl-dev"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y \
      --no-install-recommends libgl-dev
  fi
  echo "=== $build/gpgpu-sim: GPGPU-Sim"
  lib=$("$builder" "$build/gpgpu-sim" | tail -n 1)
  # GPGPU-Sim keeps its runtime in lib/<compiler>/<CUDA version>/release under its root.
  simulator=$(cd "$lib/../../../.." && pwd)
fi

# CUDA 13's headers in /usr/local/include would come before 11.8's own: as root the build
# runs with /usr/local hidden in a private mount namespace.
hide_usr_local=()
if [ "$(id -u)" = 0 ]; then
  hide_usr_local=(unshare -m sh -c 'mount -t tmpfs tmpfs /usr/local && exec "$@"' sh)
elif [ -e /usr/local/include/cuda_runtime.h ]; then
  fail "CUDA headers in /usr/local/include shadow CUDA 11.8's: run this as root, which hides them"
fi

# The tests and the simulator's runs keep their files in folders of their own under TMPDIR;
# this run gives them one of its own and fails if they leave anything in it.
private_tmpdir gpurand-check-gpu-simulator

mkdir -p "$build"
log=$build/gpu-tests.log
echo "=== the gpu-simulator preset: the gpu tests on GPGPU-Sim ($simulator)"
on_every_core
export GPGPUSIM_ROOT=$simulator
"${hide_usr_local[@]}" cmake --workflow --preset gpu-simulator | tee "$log"

if grep -q 'The following tests did not run' "$log"; then
  fail "some gpu-labelled tests were skipped on the simulator (see above)"
fi
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$log" ||
  fail "the gpu-labelled tests did not all pass"
nothing_left_behind "the gpu tests"
