# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the test scripts share, sourced by them: how a check fails or skips, whether a Debian
# package is installed, a TMPDIR of a run's own, and builds on every core.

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

# Fails where the tests left anything in that folder: nothing_left_behind WHOSE_TESTS.
nothing_left_behind() {
  local left
  left=$(find "$run_tmp" -mindepth 1 -maxdepth 1)
  [ -z "$left" ] || fail "$1 left these behind in TMPDIR:"$'\n'"$left"
}

# cmake --build and ctest, with a preset or without, run as many jobs as there are cores.
on_every_core() {
  CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
  CTEST_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL
  export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
}
