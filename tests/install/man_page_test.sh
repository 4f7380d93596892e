#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A man page renders without a warning, passes the linters that are installed, carries the
# project's version and documents every option. Usage: man_page_test.sh PAGE en|ru VERSION
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
page=$1 language=$2 version=$3

case $language in
  # The English page is what man shows under C and every other locale: plain ASCII.
  en) device=ascii sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" DEVICES NOTES EXAMPLES) ;;
  ru) device=utf8 sections=(ИМЯ ОБЗОР ОПИСАНИЕ ОПЦИИ "КОД ВЫХОДА" УСТРОЙСТВА ЗАМЕЧАНИЯ ПРИМЕРЫ) ;;
  *) fail "$page: unknown language $language" ;;
esac

warnings=$(groff -ww -z -man -k -T"$device" "$page" 2>&1)
[ -z "$warnings" ] || fail "$page: groff warns: $warnings"
if command -v mandoc >/dev/null; then
  # mandoc measures the name line after turning each Cyrillic letter into an eight-byte
  # escape, so no Russian name line is short enough for it; that one note is not a fault.
  lint=$(mandoc -T lint "$page" |
    grep -v ':[0-9]*:[0-9]*: STYLE: input text line longer than 80 bytes: gpurand \\- \\\[u' || true)
  [ -z "$lint" ] || fail "$page: mandoc: $lint"
  echo "mandoc -T lint: clean"
fi
if command -v lexgrog >/dev/null; then
  whatis=$(lexgrog "$page") || fail "$page: lexgrog finds no name line: $whatis"
  echo "lexgrog: $whatis"
fi

grep -q "^\.TH GPURAND 1 \"[0-9-]*\" \"gpurand $version\" " "$page" ||
  fail "$page: the title line does not carry version $version: $(grep '^\.TH' "$page")"
rendered=$(groff -man -k -T"$device" -P-cbou "$page")
for section in "${sections[@]}"; do
  grep -q "^$section\$" <<<"$rendered" || fail "$page: no section $section"
done
for option in -b --blocks -t --threads -h --help -v --version -i --info; do
  grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$rendered" ||
    fail "$page: option $option is not documented"
done
echo "man page checks passed"
