#pragma once

// Marks code that nvcc compiles for both the GPU and the host; to g++ it is plain C++,
// which is how the emulated device runs the very same kernel code.
#if defined(__CUDACC__)
#define GPURAND_HOST_DEVICE __host__ __device__
#else
#define GPURAND_HOST_DEVICE
#endif
