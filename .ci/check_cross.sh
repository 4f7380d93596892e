#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the emulated flavour with Debian's cross compilers and runs its tests under
# qemu-user: arm64, ppc64el and riscv64, each with a cycle counter of its own, and s390x,
# which reads the monotonic clock and is big-endian. As root it first installs what is
# missing. Their Debian packages are cross-built and checked by .ci/check_packages.sh.
#
# One C library per run: the emulator's library root holds the C library that the tests
# run on. arm64 and ppc64el take theirs, their C++ library and GoogleTest from Debian's
# multiarch packages (root /). Debian 12 has no riscv64 packages, and the mirror here lacks
# s390x's C library at the host's version, so those two run on the cross compiler's own
# libraries (root /usr/TRIPLET) with GoogleTest built from its source package. Each target
# is a workflow preset in CMakePresets.json, in build-cross/ARCH.
# Usage: check_cross.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
[ $# -eq 0 ] || usage_error "it takes no arguments: $*"

on_every_core
multiarch=(arm64 ppc64el)
packages=(crossbuild-essential-arm64 crossbuild-essential-ppc64el g++-riscv64-linux-gnu
  g++-s390x-linux-gnu qemu-user googletest)
for arch in "${multiarch[@]}"; do
  packages+=("libc6:$arch" "libstdc++6:$arch" "libgtest-dev:$arch")
done

if [ "$(id -u)" = 0 ]; then
  for arch in "${multiarch[@]}"; do dpkg --add-architecture "$arch"; done
fi
need_packages --install "${packages[@]}"

# Installs GoogleTest for the triplet where its preset looks for it.
googletest_from_source() {
  local dir=build-cross/googletest-$1
  mkdir -p "$dir"
  {
    cmake -S /usr/src/googletest -B "$dir/build" -DBUILD_GMOCK=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$1.cmake" \
      -DCMAKE_INSTALL_PREFIX="$PWD/$dir/prefix"
    cmake --build "$dir/build"
    cmake --install "$dir/build"
  } >"$dir/log" 2>&1 || { cat "$dir/log" >&2; return 1; }
}

for target in arm64 ppc64el riscv64:riscv64-linux-gnu s390x:s390x-linux-gnu; do
  arch=${target%%:*}
  if [ "$target" != "$arch" ]; then
    echo "=== GoogleTest for $arch from /usr/src/googletest"
    googletest_from_source "${target#*:}"
  fi
  echo "=== the $arch preset, in build-cross/$arch"
  cmake --workflow --preset "$arch"
  # ctest names a skipped test; the reason is in its output.
  grep -h -A1 ': Skipped$' "build-cross/$arch/Testing/Temporary/LastTest.log" || true
done
