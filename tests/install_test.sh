#!/usr/bin/env bash
# Installs a build into a temporary prefix, runs what was installed, and builds and lists
# the Debian package.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix"
installed=$work/prefix/bin/gpurand
[ -x "$installed" ] || fail "no $installed"
[ "$("$installed" -v)" = "v0.6.56" ] || fail "the installed program's version line"
[ "$("$installed" -b 2 -t 5 | wc -l)" = 4 ] || fail "the installed program's five numbers"
grep -q '^\.SH NAME$' "$work/prefix/share/man/man1/gpurand.1" || fail "no English man page"
grep -q '^\.SH ИМЯ$' "$work/prefix/share/man/ru/man1/gpurand.1" || fail "no Russian man page"
! grep -rq '@PROJECT_VERSION@' "$work/prefix/share/man" || fail "a man page without its version"
[ -f "$work/prefix/share/bash-completion/completions/gpurand" ] || fail "no bash completion"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/gpurand_*.deb)
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
grep -q ' ./usr/bin/gpurand$' <<<"$contents" || fail "the package has no /usr/bin/gpurand"
grep -q ' ./usr/share/man/man1/gpurand.1$' <<<"$contents" || fail "no English man page in the package"
grep -q ' ./usr/share/man/ru/man1/gpurand.1$' <<<"$contents" ||
  fail "no Russian man page in the package"
grep -q ' ./usr/share/bash-completion/completions/gpurand$' <<<"$contents" ||
  fail "no completion in the package"
grep -Eq '(^|, )libc6 \(>= ' <<<"$(dpkg-deb --field "$deb" Depends)" ||
  fail "the package does not depend on libc6"

# Where dpkg-shlibdeps cannot be found, no package rather than one without Depends: the
# system's program folders are hidden from cpack, all but the other tools it needs.
mkdir "$work/tools"
ln -s "$(command -v file)" "$(command -v dpkg)" "$work/tools/"
if (cd "$build" && PATH="$work/tools:$PATH" cpack -G DEB -B "$work/unfound" \
  -D "CMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/local/bin") >"$work/unfound.log" 2>&1; then
  fail "cpack made a package without dpkg-shlibdeps: $(cat "$work/unfound.log")"
fi
if ! grep -q 'need dpkg-shlibdeps, which cannot be found' "$work/unfound.log" ||
  ! grep -q 'apt-get install dpkg-dev$' "$work/unfound.log"; then
  fail "cpack did not say what is missing: $(cat "$work/unfound.log")"
fi
! ls "$work"/unfound/*.deb >/dev/null 2>&1 || fail "a package without Depends was left"
echo "install checks passed"
