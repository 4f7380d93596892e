// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "generation/cuda_rand_thread.hpp"

namespace tests {

// One thread of cudaRand as the emulated device runs it, with the cycle counter reading
// `counter`: what a GPU must store for that reading.
void runEmulatedThreadWithCounter(double* buffer, generation::ThreadPosition position,
                                  std::int32_t counter);

}  // namespace tests
