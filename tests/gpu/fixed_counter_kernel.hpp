// SPDX-License-Identifier: MIT
// The kernel's per-thread code with the cycle counter fixed, in a CUDA file of its own: nvcc
// then compiles the device code without reading GoogleTest, whose tests call it from C++.
#pragma once

#include <cuda_runtime_api.h>

#include <cstdint>

namespace tests {

// The value that every thread then reads as the cycle counter.
cudaError_t setFixedCounter(std::int32_t counter);

// blocks × threads of the kernel's code, writing from buffer on; the launch's error, if any.
cudaError_t launchFixedCounterThreads(double* buffer, std::uint32_t blocks, std::uint32_t threads);

}  // namespace tests
