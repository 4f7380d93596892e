// SPDX-License-Identifier: MIT
#pragma once

// Marks code that nvcc compiles for both the GPU and the host; to g++ it is plain C++. The
// kernel's per-thread logic is written once this way: on the GPU it draws from cuRAND, on the
// emulated device from our own XORWOW, which reproduces cuRAND's values.
#if defined(__CUDACC__)
#define GPURAND_HOST_DEVICE __host__ __device__
#else
#define GPURAND_HOST_DEVICE
#endif
