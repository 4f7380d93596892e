# SPDX-License-Identifier: MIT
# Debian arm64, with crossbuild-essential-arm64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# nvcc compiles the host side of the device code with it too.
set(CMAKE_CUDA_HOST_COMPILER aarch64-linux-gnu-g++)
