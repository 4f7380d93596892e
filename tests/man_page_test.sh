#!/usr/bin/env bash
# The man page renders without a warning and documents every option.
set -euo pipefail
page=$1
fail() { echo "FAIL: $*"; exit 1; }

warnings=$(groff -ww -z -man -k -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
if command -v mandoc >/dev/null; then mandoc -T lint -W warning "$page"; fi

rendered=$(groff -man -k -Tutf8 -P-cbou "$page")
for section in ИМЯ ОБЗОР ОПИСАНИЕ ОПЦИИ "КОД ВЫХОДА" УСТРОЙСТВА ЗАМЕЧАНИЯ; do
  grep -q "^$section" <<<"$rendered" || fail "no section $section"
done
for option in -b --blocks -t --threads -h --help -v --version -i --info; do
  grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$rendered" || fail "option $option is not documented"
done
echo "man page checks passed"
