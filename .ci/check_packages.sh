#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages as Debian builds them, each from a copy of this tree in a scratch
# folder (dpkg-buildpackage writes into the parent of the tree), and checks every one against
# one table, its build log with blhc and the package with lintian (.ci/lintian.sh, which must
# fail copies of the native package made wrong in each way that the table leaves to it:
# tests/scripts/lintian_test.sh): natively twice, in different folders under umask 022 and
# 002, the second without the tests, which must give the same bytes;
# gpurand-cuda, with NVIDIA's CUDA runtime built in (build profile pkg.gpurand.cuda, where
# Debian's CUDA toolkit is installed), without its tests, its kernel checked on every
# architecture it carries and its reach derived (tests/reach/kernel_reach.py, with the ptxas
# that .ci/install_ptxas installs where they are missing); and cross-built for arm64, ppc64el, riscv64 and s390x
# (after .ci/check_cross.sh, which installs the cross compilers and runs their tests).
# Usage: check_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -eq 0 ] || usage_error "it takes no arguments: $*"

version=$(sed -n 's/^project(gpurand VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ "$(dpkg-parsechangelog --show-field Version)" = "$version" ] ||
  fail "debian/changelog is at $(dpkg-parsechangelog --show-field Version), project() at $version"
native=$(dpkg --print-architecture)
need_packages --install blhc

# The packages are built in a scratch folder, which lintian's caches go to as well.
private_tmpdir gpurand-packages
scratch=$run_tmp

# The tree's files, each ended by a NUL: a clone's tracked and untracked files that git does
# not ignore, or, in a tree unpacked from the source archive, those that .gitignore leaves.
tree_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . \( -path './build*' -o -path './bench/.venv' -o -path './bench/out' -o -path './obj-*' \
      -o -path './debian/.debhelper' -o -path './debian/gpurand' -o -path './debian/gpurand-cuda' \
      -o -path './debian/files' \
      -o -path './debian/debhelper-build-stamp' -o -path './debian/*.substvars' \) -prune \
      -o -type f -printf '%P\0'
  fi
}

# build NAME UMASK COMMAND...: runs COMMAND in a copy of the tree at $scratch/NAME/gpurand
# under UMASK, as a clone under that umask would have it; the packages land in $scratch/NAME.
build() {
  local name=$1 mask=$2
  shift 2
  local tree=$scratch/$name/gpurand
  mkdir -p "$tree"
  tree_files | tar --null -T - -c | tar -x -C "$tree"
  [ "$mask" != 002 ] || chmod -R g+w "$scratch/$name"
  echo "=== $name: $* (umask $mask)"
  # The builds run a job on every core (the cross builds add nocheck), and the log begins as
  # Debian's build logs do, with the options: blhc reads from there how many jobs' lines may
  # come between a compiler's "Building" line and its command.
  echo "DEB_BUILD_OPTIONS=parallel=$(nproc)" >"$scratch/$name.log"
  if ! (cd "$tree" && umask "$mask" && DEB_BUILD_OPTIONS=parallel=$(nproc) "$@") \
    >>"$scratch/$name.log" 2>&1; then
    tail -n 60 "$scratch/$name.log"
    fail "$name: $*"
  fi
}

# The C library of a target whose own libc6 cannot be installed here, as that package would
# show it to dpkg-shlibdeps: the cross compiler's copies of its libraries, under a package
# root of its own, with a symbols file as Debian's libc6 has its own (every symbol at the glibc
# version of its version node, raised where the host's libc6 raises the same symbol).
# target_libc6 ARCH TRIPLET DIR: the libraries in DIR/usr/lib/TRIPLET, the file in
# DIR/DEBIAN/symbols.
target_libc6() {
  local arch=$1 triplet=$2 dir=$3 library soname
  local host_symbols=/var/lib/dpkg/info/libc6:$native.symbols
  mkdir -p "$dir/DEBIAN" "$dir/usr/lib/$triplet"
  while read -r library; do
    soname=$(readelf --dynamic --wide "$library" | sed -n 's/.*(SONAME) .*\[\(.*\)\]$/\1/p')
    if [ -z "$soname" ] || [ -e "$dir/usr/lib/$triplet/$soname" ]; then continue; fi
    cp "$library" "$dir/usr/lib/$triplet/$soname"
    echo "$soname libc6 #MINVER#"
    readelf --dyn-syms --wide "$library" | awk '
      FNR == NR {
        if (split($1, at, "@") == 2 && at[2] ~ /^GLIBC_[0-9.]+$/ && "GLIBC_" $2 != at[2])
          raised[at[1]] = $2
        next
      }
      NF > 1 && $(NF - 1) != "UND" && $NF ~ /@GLIBC_[0-9.]+$/ {
        sub(/@@/, "@", $NF)
        split($NF, at, "@")
        print " " $NF, (at[1] in raised) ? raised[at[1]] : substr(at[2], 7)
      }' "$host_symbols" - | sort -u
  done < <(dpkg --listfiles "libc6-$arch-cross" | grep '\.so[.0-9]*$') >"$dir/DEBIAN/symbols"
}

# check NAME ARCH [PACKAGE]: the properties that every package (gpurand unless named) has,
# beyond lintian's: its program's architecture, its directories' modes, its English manual
# page, copyright file and changelog are lintian's (tests/scripts/lintian_test.sh shows each
# fault failing .ci/lintian.sh); not the directories' owners, where lintian takes any of the
# ids that Debian reserves for the system.
check() {
  local name=$1 arch=$2 package=${3:-gpurand}
  local deb=$scratch/$name/${package}_${version}_$arch.deb
  [ -f "$deb" ] || fail "$name: no $(basename "$deb")"
  # Debian's GCC builds position-independent programs by default, which only --debian knows.
  blhc --debian --all "$scratch/$name.log" || fail "$name: blhc"
  bash .ci/lintian.sh "$scratch/$name/gpurand_${version}_$arch.changes"
  [ "$(dpkg-deb --field "$deb" Package)" = "$package" ] || fail "$name: Package"
  [ "$(dpkg-deb --field "$deb" Multi-Arch)" = foreign ] || fail "$name: Multi-Arch"
  [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "$name: Version"
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || fail "$name: Architecture"
  dpkg-deb --field "$deb" Depends | grep -Eqx 'libc6 \(>= [0-9.]+\)' ||
    fail "$name: Depends is '$(dpkg-deb --field "$deb" Depends)', not libc6 (>= VERSION)"
  local contents
  contents=$(dpkg-deb --contents "$deb")
  for path in ./usr/bin/gpurand ./usr/share/man/ru/man1/gpurand.1.gz \
    ./usr/share/bash-completion/completions/gpurand; do
    grep -q " $path\$" <<<"$contents" || fail "$name: no $path"
  done
  local foreign
  foreign=$(grep '^d' <<<"$contents" | grep -v '^d[^ ]* root/root ' || true)
  [ -z "$foreign" ] || fail "$name: directories not owned by root/root: $foreign"

  local unpacked=$scratch/$name/unpacked
  dpkg-deb --extract "$deb" "$unpacked"
  # Control-flow and branch protection (hardening-check in Debian 13) need every object of a
  # program to carry them, and the C library's start files do not: Debian's own programs, such
  # as /usr/bin/ls, fail those two checks too.
  local skip=(--nocfprotection) options
  options=$(hardening-check --help 2>&1 || true)
  if grep -q -- --nobranchprotection <<<"$options"; then skip+=(--nobranchprotection); fi
  hardening-check --quiet "${skip[@]}" "$unpacked/usr/bin/gpurand" || fail "$name: hardening-check"
  echo "$name: lintian clean, Depends: $(dpkg-deb --field "$deb" Depends), hardened, laid out"
}

build native 022 dpkg-buildpackage -b -uc -us
check native "$native"
bash tests/scripts/lintian_test.sh . "$scratch/native/gpurand_${version}_$native.deb"
# The second build skips the tests, which the first ran: the packages must be the same bytes
# all the same, so that every check of the first holds for it too.
build other-folder/deeper 002 env DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
  dpkg-buildpackage -b -uc -us
for package in gpurand gpurand-dbgsym; do
  cmp "$scratch/native/${package}_${version}_$native.deb" \
    "$scratch/other-folder/deeper/${package}_${version}_$native.deb" ||
    fail "$package: two builds differ"
done
echo "native: two folders and umasks, with and without the tests, give the same bytes"

# The source package, which only a source check of lintian reads (its build profiles).
build source 022 dpkg-source --build .
bash .ci/lintian.sh "$scratch/source/gpurand_$version.dsc"
echo "source: lintian clean"

# Debian's CUDA toolkit reads its headers from /usr/include, after /usr/local/include, where
# another toolkit's may be: that build runs with /usr/local hidden, which needs root.
if installed nvidia-cuda-toolkit && [ "$(id -u)" = 0 ]; then
  # Its tests are the cuda preset's, which the Debian 12 and 13 roots run with their own
  # toolkits, and the Debian 13 root in this package's build too: this build checks the package.
  build cuda 022 without_usr_local env DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -b -uc -us -Ppkg.gpurand.cuda
  check cuda "$native" gpurand-cuda
  deb=$scratch/cuda/gpurand-cuda_${version}_$native.deb
  # It takes the free package's place, from the archive area of NVIDIA's runtime.
  [ "$(dpkg-deb --field "$deb" Section)" = non-free/utils ] || fail "cuda: Section"
  for field in Provides Conflicts Replaces; do
    dpkg-deb --field "$deb" "$field" | grep -Eqx "gpurand( \(= $version\))?" ||
      fail "cuda: $field is '$(dpkg-deb --field "$deb" "$field")'"
  done
  [ -z "$(find "$scratch/cuda" -maxdepth 1 -name "gpurand_*.deb")" ] ||
    fail "cuda: the CUDA build made a package named as the free one"
  dpkg-deb --field "$deb" Recommends | grep -Eq '^libcuda1 \(>= [0-9.]+\)' ||
    fail "cuda: Recommends does not name the driver: $(dpkg-deb --field "$deb" Recommends)"
  dpkg-deb --field "$deb" Description | grep -q 'libcuda1, version [0-9.]* or later' ||
    fail "cuda: the description does not say which driver it needs"
  dpkg-deb --field "$deb" Built-Using | grep -q '^nvidia-cuda-toolkit (= ' ||
    fail "cuda: Built-Using does not name the toolkit"
  grep -q '^License: other-NVIDIA' "$scratch/cuda/unpacked/usr/share/doc/gpurand-cuda/copyright" ||
    fail "cuda: the copyright file lacks NVIDIA's licence"
  echo "cuda: says what it needs of the driver, carries NVIDIA's licence"
  # Its kernel, which the tests that this build leaves out would check: machine code for
  # every major architecture that the toolkit names (the oldest of each) and PTX for the
  # newest, each as the tests' kernel check wants it.
  bash tests/gpu/kernel_check.sh /usr/bin/cuobjdump "$scratch/cuda/unpacked/usr/bin/gpurand" \
    all-major >"$scratch/cuda-kernel.log" || {
    cat "$scratch/cuda-kernel.log"
    fail "cuda: the kernel check"
  }
  majors=$(/usr/bin/nvcc --list-gpu-arch | sed -n 's/^compute_//p' |
    awk '!seen[int($1 / 10)]++' | sort -n | paste -sd ' ')
  grep -qx "machine code: $majors (.*" "$scratch/cuda-kernel.log" ||
    fail "cuda: not machine code for $majors: $(grep '^machine code' "$scratch/cuda-kernel.log")"
  grep -qx "PTX: ${majors##* } (.*" "$scratch/cuda-kernel.log" ||
    fail "cuda: not PTX for ${majors##* }: $(grep '^PTX' "$scratch/cuda-kernel.log")"
  echo "cuda: the kernel check holds on every architecture: $(grep '^machine code' \
    "$scratch/cuda-kernel.log" | cut -d'(' -f1), PTX ${majors##* }"
  # Which GPUs and drivers run it, its PTX verdicts confirmed by each driver's ptxas.
  bash .ci/install_ptxas >"$scratch/ptxas.log" 2>&1 || {
    cat "$scratch/ptxas.log"
    fail "the ptxas"
  }
  python3 tests/reach/kernel_reach.py --cuobjdump /usr/bin/cuobjdump --ptxas-dir build-tools/ptxas \
    "$scratch/cuda/unpacked/usr/bin/gpurand" || fail "cuda: the reach check"
else
  echo "=== cuda: not built (needs nvidia-cuda-toolkit, and root to hide /usr/local)"
fi

# Cross builds as Debian's cross builders make them, with the target's libc6 installed, whose
# symbols file gives the package its Depends. riscv64 (no port in Debian 12) and s390x
# (whose C library the mirror here lacks at the host's version) have no installable libc6
# here, and the package of the cross compiler's copy, libc6-ARCH-cross, names it libc6:ARCH
# in its shlibs file, which no build on ARCH itself gives: dpkg-shlibdeps reads target_libc6's
# copy instead, which must give the programs of arm64 and ppc64el what their own libc6 gives.
for target in arm64:aarch64-linux-gnu ppc64el:powerpc64le-linux-gnu riscv64:riscv64-linux-gnu \
  s390x:s390x-linux-gnu; do
  arch=${target%%:*} triplet=${target#*:}
  libc6=$scratch/libc6-$arch
  target_libc6 "$arch" "$triplet" "$libc6"
  library_path=()
  if [ ! -e "/usr/lib/$triplet/libc.so.6" ]; then
    library_path=(env "LD_LIBRARY_PATH=$libc6/usr/lib/$triplet")
  fi
  build "$arch" 022 "${library_path[@]}" env DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -a "$arch" -Pcross,nocheck -b -uc -us
  check "$arch" "$arch"
  if [ ${#library_path[@]} -eq 0 ]; then
    depends=$(dpkg-deb --field "$scratch/$arch/gpurand_${version}_$arch.deb" Depends)
    copy=$(cd "$scratch/$arch/gpurand" && DEB_HOST_ARCH=$arch \
      LD_LIBRARY_PATH="$libc6/usr/lib/$triplet" dpkg-shlibdeps -O \
      -e "$scratch/$arch/unpacked/usr/bin/gpurand" 2>"$scratch/$arch-copy.log" |
      sed -n 's/^shlibs:Depends=//p')
    [ "$copy" = "$depends" ] || {
      cat "$scratch/$arch-copy.log"
      fail "$arch: the cross compiler's C library gives '$copy', libc6:$arch '$depends'"
    }
    echo "$arch: the cross compiler's C library gives the Depends that libc6:$arch gives"
  fi
done
echo "package checks passed"
