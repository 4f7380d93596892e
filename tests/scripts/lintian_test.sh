#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the package checks leave to lintian: .ci/lintian, as they run it, must pass the
# package given as it is, and fail each copy of it made wrong in one way with the tag that
# names the fault: a directory of mode 0775, a program of another architecture than the
# package's, no manual page, no English one, no copyright file, no changelog. Each copy is the package unpacked, changed and packed again, its
# md5sums made anew, so that the fault is the only difference.
# Usage: lintian_test.sh SOURCE_DIR DEB
set -euo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1 deb=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/gpurand-lintian-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
package=$(dpkg-deb --field "$deb" Package)
arch=$(dpkg-deb --field "$deb" Architecture)
other_arch=arm64
[ "$arch" != arm64 ] || other_arch=amd64
doc=usr/share/doc/$package
man=usr/share/man/man1/gpurand.1.gz russian_man=usr/share/man/ru/man1/gpurand.1.gz
control=DEBIAN/control

# Cases: a name, the tag that lintian must name ("-" for none: the package passes), and the
# change, run in the unpacked package.
cases=(
  "as-built|-|true"
  "directory-mode|non-standard-dir-perm|chmod 0775 $doc"
  "architecture|binary-from-other-architecture|sed -i 's/^Architecture: .*/Architecture: $other_arch/' $control"
  "no-manual-page|no-manual-page|rm $man $russian_man"
  "no-english-manual-page|no-english-manual-page|rm $man"
  "no-copyright|no-copyright-file|rm $doc/copyright"
  "no-changelog|no-changelog|rm $doc/changelog.gz"
)

# Each copy is made and checked side by side with the others; lintian's start-up is most
# of its time on a package this small.
for row in "${cases[@]}"; do
  IFS='|' read -r name tag change <<<"$row"
  (
    copy=$work/$name
    dpkg-deb --raw-extract "$deb" "$copy"
    (cd "$copy" && eval "$change" && find usr -type f -print0 | sort -z | xargs -0 md5sum \
      >DEBIAN/md5sums)
    dpkg-deb --root-owner-group --build "$copy" "$work/$name.deb" >/dev/null
    status=0
    bash "$source_dir/.ci/lintian" "$work/$name.deb" >"$work/$name.log" 2>&1 || status=$?
    echo "$status" >"$work/$name.status"
  ) &
done
wait

for row in "${cases[@]}"; do
  IFS='|' read -r name tag change <<<"$row"
  [ -f "$work/$name.status" ] || fail "$name: the copy was not made"
  status=$(cat "$work/$name.status")
  if [ "$tag" = - ]; then
    [ "$status" -eq 0 ] || fail "$name: lintian failed: $(cat "$work/$name.log")"
    echo "$name: lintian passes"
    continue
  fi
  [ "$status" -ne 0 ] || fail "$name: lintian passed: $(cat "$work/$name.log")"
  grep -Eq "^[EW]: $package(:$other_arch)?: $tag( |\$)" "$work/$name.log" ||
    fail "$name: lintian failed, but not naming $tag as an error or a warning:" \
      "$(cat "$work/$name.log")"
  echo "$name: lintian fails with $(grep -Eo "^[EW]: [^ ]* $tag" "$work/$name.log" | head -n 1)"
done
