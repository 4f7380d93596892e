#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every script of .ci/ and bench/ (each file there that starts with "#!") answers -h and
# --help with its usage on standard output and status 0, and an option it does not take with
# its usage on standard error and status 2, and starts nothing: it runs in a copy of those
# folders with a PATH that holds only what printing the usage needs, so that any other
# command it would start is recorded instead, and the copy, TMPDIR and HOME must stay as
# they were.
# Usage: help_test.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/gpurand-help-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/tests" "$work/bin" "$work/tmp" "$work/home"
cp -a "$source_dir/.ci" "$source_dir/bench" "$tree/"
cp -a "$source_dir/tests/support" "$tree/tests/"
for tool in dirname sed awk; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
bash=$(command -v bash)

# Every command that a script starts and the PATH lacks is named in this log, by the
# command_not_found_handle that the script's bash imports from its environment.
started=$work/started
# shellcheck disable=SC2016 # expanded by the script's bash
handle='() { echo "$*" >>"$GPURAND_HELP_TEST_STARTED"; return 127; }'

state() { find "$tree" "$work/tmp" "$work/home" -printf '%P %s %T@ %m\n' | sort; }

# Cases: the arguments, the status, and the stream that must show the usage (the other
# stays empty).
cases=(
  "--help 0 out"
  "-h 0 out"
  "--no-such-option 2 err"
)

checked=0
while IFS= read -r script; do
  for row in "${cases[@]}"; do
    read -r argument expected shows <<<"$row"
    before=$(state)
    : >"$started"
    status=0
    (cd "$work/tmp" && env -i PATH="$work/bin" HOME="$work/home" TMPDIR="$work/tmp" \
      GPURAND_HELP_TEST_STARTED="$started" BASH_FUNC_command_not_found_handle%%="$handle" \
      "$bash" "$tree/$script" "$argument" >"$work/out" 2>"$work/err") || status=$?
    what="$script $argument"
    [ ! -s "$started" ] || fail "$what started: $(cat "$started")"
    [ "$status" -eq "$expected" ] ||
      fail "$what: status $status, not $expected; stderr: $(cat "$work/err")"
    grep -q '^Usage: ' "$work/$shows" || fail "$what: no Usage line on std$shows: $(cat "$work/$shows")"
    other=err
    [ "$shows" = out ] || other=out
    [ ! -s "$work/$other" ] || fail "$what wrote to std$other: $(cat "$work/$other")"
    [ "$(state)" = "$before" ] || fail "$what changed files: $(diff <(echo "$before") <(state))"
  done
  checked=$((checked + 1))
done < <(cd "$tree" && grep -l '^#!' .ci/* bench/* 2>/dev/null | sort)
[ "$checked" -gt 0 ] || fail "no script found in $source_dir/.ci or $source_dir/bench"
echo "$checked scripts answer --help, -h and an unknown option, and start nothing"
