#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the bash completion offers after each kind of word. Usage: completion_test.sh FILE,
# the completion sourced as it is; or completion_test.sh --installed, the installed one
# loaded by bash-completion, as its loader does at the first Tab after gpurand.
set -euo pipefail
if [ "$1" = --installed ]; then
  # bash-completion reads variables that it has not set.
  set +u
  # shellcheck source=/dev/null
  source /usr/share/bash-completion/bash_completion
  # 124 asks bash to complete again, with what the loader has registered.
  _completion_loader gpurand || [ $? -eq 124 ]
  set -u
  if [ "$(declare -F _gpurand)" != _gpurand ]; then
    echo "FAIL: bash-completion loads no _gpurand"
    exit 1
  fi
else
  # shellcheck source=/dev/null
  source "$1"
fi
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
