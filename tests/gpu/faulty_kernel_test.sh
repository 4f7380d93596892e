#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kernel check against a kernel with every fault that it looks for: each is reported.
# Usage: faulty_kernel_test.sh CHECK_KERNEL CUOBJDUMP EXECUTABLE ARCHITECTURE...
set -uo pipefail
check=$1
shift
if output=$(bash "$check" "$@"); then
  echo "$output"
  echo "FAIL: the check passed a faulty kernel"
  exit 1
fi
echo "$output"
for fault in "STACK is not 0" "expected one global store" "expected no global load" \
  "uses local memory" "expected one read of the 32-bit %clock"; do
  grep -qF -- "$fault" <<<"$output" || {
    echo "FAIL: not reported: $fault"
    exit 1
  }
done
echo "every fault reported"
