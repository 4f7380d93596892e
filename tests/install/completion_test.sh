#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the bash completion offers after each kind of word.
set -euo pipefail
# shellcheck source=/dev/null
source "$1"
failed=0

offers() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _gpurand
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$expected" ]; then
    echo "FAIL: after [${COMP_WORDS[*]}] expected [$expected], got [$got]"
    failed=1
  fi
}

offers "-b -t -h -v -i --blocks --threads --help --version --info" gpurand ""
offers "-b -t -h -v -i --blocks --threads --help --version --info" gpurand -
offers "--blocks --threads --help --version --info" gpurand --
offers "--threads" gpurand -b 2 --th
offers "" gpurand -b ""
offers "" gpurand --threads 1
offers "" gpurand word
[ "$(complete -p gpurand)" = "complete -F _gpurand gpurand" ] || { echo "FAIL: not registered"; failed=1; }
[ $failed -eq 0 ] && echo "completion checks passed"
exit $failed
