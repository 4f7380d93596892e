#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shipped program carries the CUDA runtime as it was configured: inside itself (Static)
# or as a shared library that it needs (Shared), which is the toolkit's own, the one given.
# Usage: cuda_runtime_library_test.sh PROGRAM Static|Shared|None [TOOLKITS_SHARED_RUNTIME]
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
program=$1 library=$2 own_runtime=${3:-}

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
echo "CMAKE_CUDA_RUNTIME_LIBRARY=$library; $program needs: $(tr '\n' ' ' <<<"$needed")"
launch=$(nm "$program" | grep -E ' cudaLaunchKernel(@|$)' || true)
case $library in
  Static)
    ! grep -q '^libcudart' <<<"$needed" || fail "a static runtime, yet libcudart is needed"
    grep -Eq ' [tT] cudaLaunchKernel$' <<<"$launch" || fail "the runtime is not linked in" ;;
  Shared)
    grep -q '^libcudart\.so' <<<"$needed" || fail "a shared runtime, yet libcudart is not needed"
    grep -q ' U cudaLaunchKernel@' <<<"$launch" || fail "cudaLaunchKernel is not taken from it"
    runs=$(ldd "$program" | awk '$1 ~ /^libcudart\.so/ { print $3 }')
    echo "it runs with $runs"
    if [ ! -e "$runs" ] || [ "$(realpath "$runs")" != "$(realpath "$own_runtime")" ]; then
      fail "it runs with $runs, not the toolkit's own $own_runtime"
    fi ;;
  *)
    skip "no runtime of ours to check" ;;
esac
echo "runtime library checks passed"
