#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Statistical quality of gpurand's numbers on the emulated device, beside numpy's default
# generator: runs gpurand many times, tests both samples and draws their histograms.
# Usage: bench/quality.sh [RUNS]   (default 2000 runs of 1024 values)
# Needs python3's venv (Debian: python3-venv); installs numpy, scipy and matplotlib into
# bench/.venv, and draws the histograms into bench/out/quality.png.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -le 1 ] || usage_error "one argument at most: $*"
runs=${1:-2000}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage_error "RUNS is a number: $runs"

build=bench/out/build-emulated
cmake -S . -B "$build" -DGPURAND_CUDA=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target gpurand xorwow_uniform >/dev/null

venv=bench/.venv
# The mark is made last: a venv that an earlier run left half made is made again.
if [ ! -e "$venv/.installed" ]; then
  if ! python3 -c 'import ensurepip, venv' 2>/dev/null; then
    echo "bench/quality.sh: needs python3's venv: apt-get install python3-venv" >&2
    exit 1
  fi
  rm -rf "$venv"
  python3 -m venv "$venv"
  "$venv/bin/pip" install --quiet numpy scipy matplotlib
  touch "$venv/.installed"
fi
"$venv/bin/python" bench/quality.py "$build/gpurand" "$build/bench/xorwow_uniform" "$runs" \
  bench/out/quality.png
