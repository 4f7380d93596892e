#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2016  # the stand-ins' bodies expand their own arguments
# Configures the project with CUDA compilers that cannot serve: AUTO goes on with the
# emulated device and says why, ON stops and says why. A cross build under AUTO leaves the
# CUDA runtime out before it looks at a compiler. Where nvcc is installed, it is given the
# architectures in each form that CMake takes, and no CUDA runtime but one given by other
# means.
# Usage: cuda_configure_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
configure_source=$1 configure_work=$2 work=$2
# shellcheck source=tests/support/configure_checks.sh
. "$(dirname "$0")/../support/configure_checks.sh"

# nvcc stand-ins, by what they fail at.
fake() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/$1"
  chmod +x "$work/$1"
}
fake broken 'exit 1'
fake no-arch-list 'case "$1" in
  --version) echo "release 10.2" ;;
  *) echo "nvcc fatal : Unknown option $1" >&2; exit 1 ;;
esac'
fake cannot-compile 'case "$1" in
  --version) printf "nvcc: NVIDIA (R) Cuda compiler driver\nCuda compilation tools, release 13.0, V13.0.0\n" ;;
  --list-gpu-arch) echo compute_75 ;;
  # Where its device library is, as nvcc -v says: CMake looks for it before it compiles.
  -v) echo "#\$ NVVMIR_LIBRARY_DIR=${0%/*}/nvvm/libdevice"
    echo "fake nvcc: no device compiler" >&2; exit 1 ;;
  *) echo "fake nvcc: no device compiler" >&2; exit 1 ;;
esac'

check AUTO missing-nvcc 0 "the CUDA compiler $work/missing-nvcc does not exist"
check ON missing-nvcc 1 "GPURAND_CUDA is ON but the CUDA compiler $work/missing-nvcc does not exist"
check AUTO broken 0 "$work/broken does not run" "gpurand: emulated device only"
check ON broken 1 "GPURAND_CUDA is ON but $work/broken does not run"
check AUTO no-arch-list 0 "--list-gpu-arch named no architecture"
check AUTO cannot-compile 0 "cannot compile device code for 75:" "fake nvcc: no device compiler"
check ON cannot-compile 1 "GPURAND_CUDA is ON but $work/cannot-compile cannot compile"
# Naming the target system makes a cross build; the host's compilers serve for configuring.
check AUTO cannot-compile 0 "a cross build leaves the CUDA runtime out unless GPURAND_CUDA is ON" \
  -- -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64

# A real nvcc takes the architectures as CMake hands them over: lists, and all and
# all-major as they are; what CMake would refuse is refused before it is enabled.
real=$(command -v nvcc || echo /usr/local/cuda/bin/nvcc)
if [ -x "$real" ]; then
  check ON "$real" 0 "device code for 75;86-real" -- "-DCMAKE_CUDA_ARCHITECTURES=75;86-real"
  check_flags "arch=compute_86,code=[sm_86]"
  for special in all all-major; do
    check ON "$real" 0 "device code for $special" -- -DCMAKE_CUDA_ARCHITECTURES=$special
    check_flags "-arch=$special"
  done
  check AUTO "$real" 0 "CMAKE_CUDA_ARCHITECTURES (sm_75) takes a list of architecture numbers" \
    "gpurand: emulated device only" -- -DCMAKE_CUDA_ARCHITECTURES=sm_75
  check ON "$real" 1 "GPURAND_CUDA is ON but CMAKE_CUDA_ARCHITECTURES (sm_75)" \
    -- -DCMAKE_CUDA_ARCHITECTURES=sm_75

  # No CUDA runtime linked: the probe's link takes the one that the C++ link is given, and
  # without one it cannot link.
  check ON "$real" 0 "gpurand: CUDA runtime built in" \
    -- -DCMAKE_CUDA_RUNTIME_LIBRARY=None -DCMAKE_CXX_STANDARD_LIBRARIES=-lcudart
  check AUTO "$real" 0 "compiles does not link into a program with the C++ compiler" \
    "undefined reference to \`cudaGetDeviceCount'" "gpurand: emulated device only" \
    -- -DCMAKE_CUDA_RUNTIME_LIBRARY=None

  # A wheel's build (scikit-build-core's variables) carries NVIDIA's licence of the runtime:
  # the file named, wherever the toolkit keeps its own, and a name that is no file refused.
  wheel=(-DSKBUILD=ON "-DSKBUILD_SCRIPTS_DIR=$work/wheel/scripts"
    "-DSKBUILD_DATA_DIR=$work/wheel/data" "-DSKBUILD_METADATA_DIR=$work/wheel/metadata")
  echo "NVIDIA's licence" >"$work/licence.txt"
  check ON "$real" 0 "NVIDIA's licence of the CUDA runtime in the wheel: $work/licence.txt" \
    -- "${wheel[@]}" "-DGPURAND_CUDA_RUNTIME_LICENSE=$work/licence.txt"
  check ON "$real" 1 "GPURAND_CUDA_RUNTIME_LICENSE ($work/no-licence.txt) is no file" \
    -- "${wheel[@]}" "-DGPURAND_CUDA_RUNTIME_LICENSE=$work/no-licence.txt"

  # A host compiler for nvcc with a C++ library of its own, as Debian 13's CUDA 12.4 takes
  # GCC 13 beside the system's GCC 14: what it compiles needs a symbol that only its own
  # links supply, so nvcc's links work and the C++ compiler's cannot.
  mkdir -p "$work/other-gcc"
  # The g++ that nvcc itself would take, on the PATH it sets up (Debian's 11.8 keeps a GCC 11
  # of its own there).
  echo '__global__ void kernel() {}' >"$work/other-gcc/kernel.cu"
  nvcc_path=$("$real" -dryrun -c "$work/other-gcc/kernel.cu" -o "$work/other-gcc/kernel.o" 2>&1 |
    sed -n 's/^#\$ PATH=//p')
  host=$(PATH=$nvcc_path command -v g++)
  echo 'extern "C" int gpurand_other_cxx_library = 0;' |
    "$host" -x c++ -c - -o "$work/other-gcc/library.o"
  echo 'extern "C" int gpurand_other_cxx_library;
__attribute__((used)) static int* gpurand_needs_other_library = &gpurand_other_cxx_library;' \
    >"$work/other-gcc/needs_library.h"
  cat >"$work/other-gcc/g++" <<WRAPPER
#!/bin/sh
# Compiles with the declaration above; links (an output, no -c, -E or -S) with its library.
link=no
for arg; do
  case \$arg in
    -c) exec $host -include "$work/other-gcc/needs_library.h" "\$@" ;;
    -E | -S) exec $host "\$@" ;;
    -o) link=yes ;;
  esac
done
[ \$link = yes ] && exec $host "\$@" "$work/other-gcc/library.o"
exec $host "\$@"
WRAPPER
  chmod +x "$work/other-gcc/g++"
  other_host=-DCMAKE_CUDA_HOST_COMPILER=$work/other-gcc/g++
  check AUTO "$real" 0 "compiles does not link into a program with the C++ compiler" \
    "gpurand: emulated device only" -- "$other_host"
  check ON "$real" 1 "GPURAND_CUDA is ON but the host side that $real compiles" -- "$other_host"
else
  echo "no nvcc here: the architectures are not tried with a real compiler"
fi
judge_checks
