# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# How a test script that ctest runs fails or skips, sourced by it.

# The reason on standard error, and the script ends with status 1.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The reason, and the script ends with the status that ctest shows as skipped.
skip() {
  echo "$*"
  exit 77
}
