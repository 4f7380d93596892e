#!/usr/bin/env bash
# shellcheck disable=SC2016  # the stand-ins' bodies expand their own arguments
# Configures the project with CUDA compilers that cannot serve: AUTO goes on with the
# emulated device and says why, ON stops and says why. A cross build under AUTO leaves the
# CUDA runtime out before it looks at a compiler.
# Usage: cuda_configure_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"

# nvcc stand-ins, by what they fail at.
fake() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/$1"
  chmod +x "$work/$1"
}
fake broken 'exit 1'
fake no-arch-list 'case "$1" in
  --version) echo "release 10.2" ;;
  *) echo "nvcc fatal : Unknown option $1" >&2; exit 1 ;;
esac'
fake cannot-compile 'case "$1" in
  --version) echo "release 13.0" ;;
  --list-gpu-arch) echo compute_75 ;;
  *) echo "fake nvcc: no device compiler" >&2; exit 1 ;;
esac'
# Compiles, but its objects hold nothing the C++ compiler can link the program with.
fake cannot-link 'case "$1" in
  --version) echo "release 13.0" ;;
  --list-gpu-arch) echo compute_75 ;;
esac
while [ $# -gt 1 ] && [ "$1" != -o ]; do shift; done
[ "$1" = -o ] || exit 0
case "$2" in
  *.o) echo | c++ -x c++ -c - -o "$2" ;;
  *) touch "$2" ;;
esac'

failures=0
check() {
  local mode=$1 nvcc=$2 status=$3 expected=$4
  shift 4  # further words go to cmake
  local dir="$work/build-$nvcc-$mode${1:+-more}" got=0
  cmake -S "$source" -B "$dir" -DGPURAND_CUDA="$mode" -DCMAKE_CUDA_COMPILER="$work/$nvcc" \
    -DBUILD_TESTING=OFF "$@" >"$dir.log" 2>&1 || got=$?
  if [ "$got" -ne "$status" ] || ! tr -s ' \n' ' ' <"$dir.log" | grep -qF -- "$expected"; then
    echo "FAIL: GPURAND_CUDA=$mode with $nvcc: exit $got (expected $status), log:"
    cat "$dir.log"
    failures=$((failures + 1))
  else
    echo "ok: GPURAND_CUDA=$mode with $nvcc: $expected"
  fi
}

check AUTO broken 0 "$work/broken does not run"
check AUTO broken 0 "gpurand: emulated device only"
check ON broken 1 "GPURAND_CUDA is ON but $work/broken does not run"
check AUTO no-arch-list 0 "--list-gpu-arch named no architecture"
check AUTO cannot-compile 0 "cannot compile device code for 75: fake nvcc: no device compiler"
check ON cannot-compile 1 "GPURAND_CUDA is ON but $work/cannot-compile cannot compile"
check AUTO cannot-link 0 "compiles does not link into a program with the C++ compiler"
check AUTO cannot-link 0 "gpurand: emulated device only"
check ON cannot-link 1 "GPURAND_CUDA is ON but the host side that $work/cannot-link compiles"
# Naming the target system makes a cross build; the host's compilers serve for configuring.
check AUTO cannot-compile 0 "a cross build leaves the CUDA runtime out unless GPURAND_CUDA is ON" \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
[ "$failures" -eq 0 ]
