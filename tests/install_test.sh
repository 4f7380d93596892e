#!/usr/bin/env bash
# Installs a build into a temporary prefix, runs what was installed, and builds and lists
# the Debian package. Usage: install_test.sh BUILD_DIR VERSION [EMULATOR...]; a cross build's
# program runs through the emulator.
set -euo pipefail
build=$1
version=$2
shift 2
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix"
installed=$work/prefix/bin/gpurand
[ -x "$installed" ] || fail "no $installed"
[ "$("${emulator[@]}" "$installed" -v)" = "v$version" ] || fail "the installed program's version line"
[ "$("${emulator[@]}" "$installed" -b 2 -t 5 | wc -l)" = 4 ] ||
  fail "the installed program's five numbers"
grep -q '^\.SH NAME$' "$work/prefix/share/man/man1/gpurand.1" || fail "no English man page"
grep -q '^\.SH ИМЯ$' "$work/prefix/share/man/ru/man1/gpurand.1" || fail "no Russian man page"
! grep -rq '@PROJECT_VERSION@' "$work/prefix/share/man" || fail "a man page without its version"
[ -f "$work/prefix/share/bash-completion/completions/gpurand" ] || fail "no bash completion"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/gpurand_"$version"_*.deb) || fail "no package named for version $version"
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
grep -q ' ./usr/bin/gpurand$' <<<"$contents" || fail "the package has no /usr/bin/gpurand"
grep -q ' ./usr/share/man/man1/gpurand.1$' <<<"$contents" || fail "no English man page in the package"
grep -q ' ./usr/share/man/ru/man1/gpurand.1$' <<<"$contents" ||
  fail "no Russian man page in the package"
grep -q ' ./usr/share/bash-completion/completions/gpurand$' <<<"$contents" ||
  fail "no completion in the package"

# The architecture that the program was built for, read from its ELF header.
header=$(readelf --file-header "$installed")
machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
little_endian=$(grep -c 'little endian' <<<"$header" || true)
case "$machine/$little_endian" in
  "Advanced Micro Devices X86-64/1") expected=amd64 ;;
  AArch64/1) expected=arm64 ;;
  PowerPC64/1) expected=ppc64el ;;
  RISC-V/1) expected=riscv64 ;;
  "IBM S/390/0") expected=s390x ;;
  *) expected="" ;;
esac
architecture=$(dpkg-deb --field "$deb" Architecture)
if [ -n "$expected" ]; then
  [ "$architecture" = "$expected" ] ||
    fail "the package is for $architecture, the program for $expected"
else
  echo "no Debian architecture known here for machine '$machine': Architecture not checked"
fi
# The C library of the package's own architecture, as dpkg-shlibdeps names it natively or
# from a cross sysroot.
grep -Eq "(^|, )libc6(:$architecture)? \(>= " <<<"$(dpkg-deb --field "$deb" Depends)" ||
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
