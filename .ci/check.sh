#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every flavour of gpurand and runs its tests: with the CUDA runtime built in (where
# the toolkit is installed; its host side also runs on a stand-in runtime of our own, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, and one more build links NVIDIA's
# shared runtime instead of the static one), the emulated device alone, the emulated device
# under the same sanitizers, and a bounded fuzzing run of the scan and the escape. Flavours
# named as arguments are the only ones built, and one that this machine cannot build (a CUDA
# flavour without a toolkit) fails the run; with none named, a machine without a CUDA toolkit
# builds the others.
# Usage: check.sh [fuzz|cuda|cuda-shared|cuda-sanitized|emulated|sanitized...]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"

flavours=(fuzz cuda cuda-shared cuda-sanitized emulated sanitized)
for named; do
  [[ " ${flavours[*]} " == *" $named "* ]] || usage_error "no flavour $named: the flavours are ${flavours[*]}"
done
# Whether the flavour is built: every one unless some are named.
wanted() { [ "$named_count" -eq 0 ] || [[ " $named_flavours " == *" $1 "* ]]; }
named_count=$# named_flavours="$*"
cuda_toolkit=no
if command -v nvcc >/dev/null 2>&1 || [ -x /usr/local/cuda/bin/nvcc ]; then cuda_toolkit=yes; fi
if [ "$cuda_toolkit" = no ]; then
  for named; do
    case $named in
      cuda*) fail "the $named flavour needs a CUDA toolkit, and this machine has none:" \
        "no nvcc on PATH or in /usr/local/cuda/bin" ;;
    esac
  done
fi

on_every_core
fuzz_seconds=${GPURAND_FUZZ_SECONDS:-60}

# The Debian packages that the builds and the tests need, one name a line, with names that
# Debian 12 and 13 share; .ci/run and the README install the same list.
mapfile -t packages <.ci/debian-packages
need_packages "${packages[@]}"

# The tests keep their files in folders of their own under TMPDIR; this run gives them one
# of its own too, and fails if they leave anything in it.
private_tmpdir gpurand-check

# A flavour is a workflow preset in CMakePresets.json: configured, built and tested there,
# in the folder that the preset names.
flavour() {
  wanted "$1" || return 0
  echo "=== the $1 preset"
  cmake --workflow --preset "$1"
  nothing_left_behind "the tests of $1"
}

if wanted fuzz; then
  echo "=== the fuzz preset: the scan and the escape under libFuzzer for ${fuzz_seconds} s"
  GPURAND_FUZZ_SECONDS=$fuzz_seconds cmake --workflow --preset fuzz
fi

if [ "$cuda_toolkit" = yes ]; then
  # The build finds the toolkit (NVIDIA's in /usr/local/cuda, else the nvcc on PATH, such
  # as Debian's) and the cuobjdump of its generation beside nvcc or on PATH.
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
