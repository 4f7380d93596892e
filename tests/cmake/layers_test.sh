#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each layer's library sees the headers of the layers that docs/architecture.md lets it use
# and no others: a file of the layer's folder that includes another folder's header does not
# compile.
# Usage: layers_test.sh CXX WORK_DIR LAYER=ITS_INCLUDE_DIRECTORIES... (joined by ':')
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
usage="usage: $0 CXX WORK_DIR LAYER=ITS_INCLUDE_DIRECTORIES... (joined by ':')"
case ${1:-} in
  -h | --help)
    echo "$usage"
    exit 0 ;;
  -* | "") fail "$usage" ;;
esac
[ $# -ge 3 ] || fail "$usage"
cxx=$1 work=$2
shift 2
declare -A sees
for folder; do sees[${folder%%=*}]=${folder#*=}; done

# The folder, a header of another one, and whether the folder may include it.
rows=(
  "gpu gpu/platform.hpp yes"
  "gpu generation/run.hpp no"
  "gpu report/device_report.hpp no"
  "gpu cli/scan.hpp no"
  "generation gpu/platform.hpp yes"
  "generation generation/run.hpp yes"
  "generation report/device_report.hpp no"
  "generation cli/scan.hpp no"
  "report gpu/platform.hpp yes"
  "report report/device_report.hpp yes"
  "report generation/run.hpp no"
  "report cli/scan.hpp no"
  "cli gpu/serving_platform.hpp yes"
  "cli generation/run.hpp yes"
  "cli report/device_report.hpp yes"
  "cli cli/scan.hpp yes"
)

rm -rf "$work"
failures=0
for row in "${rows[@]}"; do
  read -r folder header may <<<"$row"
  [ -n "${sees[$folder]:-}" ] || fail "no include directories given for $folder"
  IFS=: read -ra directories <<<"${sees[$folder]}"
  # Planted where a file of the folder would stand, so that a path beside it is tried too.
  planted="$work/$folder/planted_${header//\//_}.cpp"
  mkdir -p "${planted%/*}"
  printf '#include "%s"\n' "$header" >"$planted"
  got=yes
  "$cxx" -std=c++17 -fsyntax-only "${directories[@]/#/-I}" "$planted" >"$planted.log" 2>&1 || got=no
  if [ "$got" = "$may" ]; then
    echo "ok: $folder/ including $header: $may"
  elif [ "$got" = no ]; then
    echo "FAIL: $folder/ may include $header, but it does not compile:"
    cat "$planted.log"
    failures=$((failures + 1))
  else
    echo "FAIL: $folder/ may not include $header, but it compiles"
    failures=$((failures + 1))
  fi
  # A refusal must be the header not found, not some other fault of the compile.
  if [ "$got" = no ] && [ "$may" = no ] && ! grep -qF "$header" "$planted.log"; then
    echo "FAIL: $folder/ including $header failed, but not for want of the header:"
    cat "$planted.log"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
