#!/usr/bin/env bash
# Cross-builds the emulated flavour for arm64, ppc64el and riscv64 with Debian's cross
# compilers and runs its tests under qemu-user. As root it first installs what is missing:
# the cross compilers, qemu-user, and the target's C library, C++ library and GoogleTest
# from Debian's multiarch packages. Debian 12 has no riscv64 packages, so there the tests
# run on the cross compiler's own libraries and GoogleTest is built from its source package.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
multiarch=(arm64 ppc64el)
packages=(crossbuild-essential-arm64 crossbuild-essential-ppc64el g++-riscv64-linux-gnu
  qemu-user googletest)
for arch in "${multiarch[@]}"; do
  packages+=("libc6:$arch" "libstdc++6:$arch" "libgtest-dev:$arch")
done

installed() { dpkg-query --show --showformat='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed; }
missing=()
for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages (install them as root, or run this as root): ${missing[*]}" >&2
    exit 1
  fi
  echo "=== installing ${missing[*]}"
  for arch in "${multiarch[@]}"; do dpkg --add-architecture "$arch"; done
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=1200 update
  apt-get -o DPkg::Lock::Timeout=1200 install -y --no-install-recommends "${missing[@]}"
fi

# GoogleTest for riscv64, from the source that the googletest package installs.
googletest=build-cross/googletest-riscv64
mkdir -p "$googletest"
echo "=== $googletest"
cmake -S /usr/src/googletest -B "$googletest/build" -DBUILD_GMOCK=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/gpu/toolchains/riscv64-linux-gnu.cmake" \
  -DCMAKE_INSTALL_PREFIX="$PWD/$googletest/prefix" >"$googletest/log"
cmake --build "$googletest/build" -j "$jobs" >>"$googletest/log"
cmake --install "$googletest/build" >>"$googletest/log"

# One C library per run: the emulator's library root is the one the tests link against.
cross() {
  local arch=$1 triplet=$2 emulator=$3
  shift 3
  local dir=build-cross/$arch
  echo "=== $dir: $triplet through $emulator"
  cmake -S . -B "$dir" -DGPURAND_CUDA=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/gpu/toolchains/$triplet.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
  grep -h -A1 ': Skipped$' "$dir/Testing/Temporary/LastTest.log" || true
}

cross arm64 aarch64-linux-gnu "qemu-aarch64;-L;/"
cross ppc64el powerpc64le-linux-gnu "qemu-ppc64le;-L;/"
cross riscv64 riscv64-linux-gnu "qemu-riscv64;-L;/usr/riscv64-linux-gnu" \
  -DCMAKE_PREFIX_PATH="$PWD/$googletest/prefix"
