#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every flavour of gpurand and runs its tests: with the CUDA runtime built in (where
# the toolkit is installed; its host side also runs on a stand-in runtime of our own, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, and one more build links NVIDIA's
# shared runtime instead of the static one), the emulated device alone, the emulated device
# under the same sanitizers, and a bounded fuzzing run of the scan and the escape.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tests/lib.sh
. tests/lib.sh

on_every_core
fuzz_seconds=${GPURAND_FUZZ_SECONDS:-60}

# The Debian packages that the builds and the tests need, one name a line, with names that
# Debian 12 and 13 share; .ci/run and the README install the same list.
mapfile -t packages <tests/debian-packages
if command -v dpkg-query >/dev/null; then
  native=$(dpkg --print-architecture)
  missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$package" 2>/dev/null |
      grep -Eqx "installed ($native|all)" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "tests/check.sh: the tests need these Debian packages, which are not installed:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

# The tests keep their files in folders of their own under TMPDIR; this run gives them one
# of its own too, and fails if they leave anything in it.
private_tmpdir gpurand-check

# A flavour is a workflow preset in CMakePresets.json: configured, built and tested there,
# in the folder that the preset names.
flavour() {
  echo "=== the $1 preset"
  cmake --workflow --preset "$1"
  nothing_left_behind "the tests of $1"
}

echo "=== the fuzz preset: the scan and the escape under libFuzzer for ${fuzz_seconds} s"
GPURAND_FUZZ_SECONDS=$fuzz_seconds cmake --workflow --preset fuzz

if command -v nvcc >/dev/null 2>&1 || [ -x /usr/local/cuda/bin/nvcc ]; then
  # build-cuda may already be configured, by .ci/cuda_toolkits or .ci/trixie with the
  # toolkit and cuobjdump that they choose: its cache keeps them, and the workflow builds
  # and tests that.
  flavour cuda
  # The program alone, with NVIDIA's shared runtime instead of the static one.
  flavour cuda-shared
  # The host side of the CUDA flavour, and the stand-in runtime it runs on, under the sanitizers.
  flavour cuda-sanitized
else
  echo "=== no CUDA toolkit here: the CUDA flavour is not built"
fi
flavour emulated
flavour sanitized
