#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the Debian mirror that this machine's APT sources take the release's own packages
# from, so that scripts which add APT sources or make a root use the same one: the first URI
# of a deb source for the release's codename, in /etc/apt/sources.list.d/debian.sources
# (deb822) or /etc/apt/sources.list (one-line format). ROOT (default /) reads another system's.
# Usage: debian_mirror.sh [ROOT]
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/lib.sh"
script_arguments -- "$@"
[ $# -le 1 ] || usage_error "one ROOT at most: $*"
root=${1:-/}
# shellcheck source=/dev/null
codename=$(. "$root/etc/os-release" && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || {
  echo "debian_mirror.sh: $root/etc/os-release names no release codename" >&2
  exit 1
}

mirror=""
deb822=$root/etc/apt/sources.list.d/debian.sources
if [ -f "$deb822" ]; then
  mirror=$(awk -v suite="$codename" '
    function flush() {
      if (deb && found && uri != "") { print uri; printed = 1; exit }
      deb = found = 0; uri = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
    tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
    tolower($1) == "uris:" { uri = $2 }
    END { if (!printed) flush() }' "$deb822")
fi
if [ -z "$mirror" ] && [ -f "$root/etc/apt/sources.list" ]; then
  # deb [options] URI SUITE COMPONENT...
  mirror=$(sed -E 's/\[[^]]*\]//' "$root/etc/apt/sources.list" |
    awk -v suite="$codename" '$1 == "deb" && $3 == suite { print $2; exit }')
fi
[ -n "$mirror" ] || {
  echo "debian_mirror.sh: no deb source for $codename in $root/etc/apt's sources" >&2
  exit 1
}
echo "$mirror"
