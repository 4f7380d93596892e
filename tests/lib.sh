# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the test scripts share, sourced by them: how a check fails or skips, whether a Debian
# package is installed, and a TMPDIR of a run's own.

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

installed() {
  dpkg-query --show --showformat='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed
}

# Gives the tests that this run starts a folder of their own as TMPDIR, removed at exit:
# private_tmpdir NAME.
private_tmpdir() {
  run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$run_tmp"' EXIT
  export TMPDIR=$run_tmp
}
