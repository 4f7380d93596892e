# SPDX-License-Identifier: MIT
# A cross build for Linux on another CPU with Debian's cross compilers, named by their GNU
# triplet: -DGPURAND_CROSS_TRIPLET=aarch64-linux-gnu builds with aarch64-linux-gnu-g++
# (g++-aarch64-linux-gnu) for arm64. .ci/cpu-architectures names each that CI builds.
if(NOT GPURAND_CROSS_TRIPLET MATCHES "^([a-z0-9_]+)-linux-gnu[a-z0-9]*$")
  message(FATAL_ERROR "cross_toolchain.cmake: GPURAND_CROSS_TRIPLET is \"${GPURAND_CROSS_TRIPLET}\", "
                      "not the GNU triplet of a Linux cross compiler, such as aarch64-linux-gnu")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_MATCH_1})
set(CMAKE_C_COMPILER ${GPURAND_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GPURAND_CROSS_TRIPLET}-g++)
# nvcc compiles the host side of the device code with it too.
set(CMAKE_CUDA_HOST_COMPILER ${GPURAND_CROSS_TRIPLET}-g++)
# The projects of try_compile read this file too, and see the triplet only when named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GPURAND_CROSS_TRIPLET)
