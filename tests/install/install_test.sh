#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build into a temporary prefix, as a user installs into ~/.local, and runs what
# was installed. Usage: install_test.sh CMAKE BUILD_DIR VERSION [EMULATOR...]: CMAKE is the
# one that runs the tests (a CMake from PyPI need not be on PATH); a cross build's program
# runs through the emulator.
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
cmake=$1
build=$2
version=$3
shift 3
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix"
installed=$work/prefix/bin/gpurand
[ -x "$installed" ] || fail "no $installed"
[ "$("${emulator[@]}" "$installed" -v)" = "v$version" ] || fail "the installed program's version line"
[ "$("${emulator[@]}" "$installed" -b 2 -t 5 | wc -l)" = 4 ] ||
  fail "the installed program's five numbers"
grep -q '^\.SH NAME$' "$work/prefix/share/man/man1/gpurand.1" || fail "no English man page"
grep -q '^\.SH ИМЯ$' "$work/prefix/share/man/ru/man1/gpurand.1" || fail "no Russian man page"
! grep -rq '@PROJECT_VERSION@' "$work/prefix/share/man" || fail "a man page without its version"
[ -f "$work/prefix/share/bash-completion/completions/gpurand" ] || fail "no bash completion"

echo "install checks passed"
