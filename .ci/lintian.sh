#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lintian as the package checks run it on each .changes or .dsc given: every tag printed,
# the pedantic and experimental ones too, failing on errors and warnings only. A lintian
# older than the package's Standards-Version (Debian 12's knows policy up to 4.6.2) warns
# that it is newer than it knows, which says nothing of the package.
# Usage: lintian.sh CHANGES_OR_DSC...
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -gt 0 ] || usage_error "no .changes or .dsc file named"
standards=$(sed -n 's/^Standards-Version: *//p' debian/control)
known=/usr/share/lintian/data/debian-policy/releases.json
suppress=()
if [ -f "$known" ] && ! grep -q "\"version\" : \"$standards\\.0\"" "$known"; then
  suppress=(--suppress-tags newer-standards-version)
fi
for file; do
  lintian --pedantic --display-info --display-experimental --fail-on error,warning \
    "${suppress[@]}" "$file" || fail "lintian $(lintian --version): $file"
done
