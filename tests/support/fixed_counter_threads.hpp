// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "generation/cuda_rand_thread.hpp"
#include "gpu/kernel.hpp"

// cudaRand's per-thread code as the emulated device runs it, with the cycle counter reading
// `counter`: what a GPU must store for that reading.
namespace tests {

void runEmulatedThreadWithCounter(double* buffer, generation::ThreadPosition position,
                                  std::int32_t counter);

// The whole grid, as the emulated device runs it.
bool runEmulatedGridWithCounter(double* buffer, std::size_t bufferElements, gpu::LaunchShape shape,
                                std::int32_t counter);

}  // namespace tests
