#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shipped program carries the CUDA runtime as it was configured: inside itself (Static)
# or as a shared library that it needs (Shared).
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
program=$1 library=$2

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
echo "CMAKE_CUDA_RUNTIME_LIBRARY=$library; $program needs: $(tr '\n' ' ' <<<"$needed")"
launch=$(nm "$program" | grep -E ' cudaLaunchKernel(@|$)' || true)
case $library in
  Static)
    ! grep -q '^libcudart' <<<"$needed" || fail "a static runtime, yet libcudart is needed"
    grep -Eq ' [tT] cudaLaunchKernel$' <<<"$launch" || fail "the runtime is not linked in" ;;
  Shared)
    grep -q '^libcudart\.so' <<<"$needed" || fail "a shared runtime, yet libcudart is not needed"
    grep -q ' U cudaLaunchKernel@' <<<"$launch" || fail "cudaLaunchKernel is not taken from it" ;;
  *)
    skip "no runtime of ours to check" ;;
esac
echo "runtime library checks passed"
