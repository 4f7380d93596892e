#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Statistical quality of gpurand's numbers on the emulated device, beside numpy's default
# generator: runs gpurand many times, tests both samples and draws their histograms.
# Usage: bench/quality.sh [RUNS]   (default 2000 runs of 1024 values)
# Needs python3 with venv; installs numpy, scipy and matplotlib into bench/.venv.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}

build=bench/out/build-emulated
cmake -S . -B "$build" -DGPURAND_CUDA=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target gpurand xorwow_uniform >/dev/null

venv=bench/.venv
if [ ! -x "$venv/bin/python" ]; then
  python3 -m venv "$venv"
  "$venv/bin/pip" install --quiet numpy scipy matplotlib
fi
"$venv/bin/python" bench/quality.py "$build/gpurand" "$build/bench/xorwow_uniform" "$runs" \
  bench/quality.png
