#!/usr/bin/env bash
# Installs a build into a temporary prefix, runs what was installed, and builds and lists
# the Debian package.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix"
installed=$work/prefix/bin/gpurand
[ -x "$installed" ] || fail "no $installed"
[ "$("$installed" -v)" = "v$version" ] || fail "the installed program's version line"
[ "$("$installed" -b 2 -t 5 | wc -l)" = 4 ] || fail "the installed program's five numbers"
[ -f "$work/prefix/share/man/man1/gpurand.1" ] || fail "no man page"
[ -f "$work/prefix/share/bash-completion/completions/gpurand" ] || fail "no bash completion"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/gpurand_"$version"_*.deb) || fail "no package named for version $version"
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
grep -q ' ./usr/bin/gpurand$' <<<"$contents" || fail "the package has no /usr/bin/gpurand"
grep -q ' ./usr/share/man/man1/gpurand.1$' <<<"$contents" || fail "no man page in the package"
grep -q ' ./usr/share/bash-completion/completions/gpurand$' <<<"$contents" ||
  fail "no completion in the package"
grep -Eq '(^|, )libc6 \(>= ' <<<"$(dpkg-deb --field "$deb" Depends)" ||
  fail "the package does not depend on libc6"
echo "install checks passed"
