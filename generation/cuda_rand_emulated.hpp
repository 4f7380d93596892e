// SPDX-License-Identifier: MIT
#pragma once

#include "generation/cuda_rand_thread.hpp"

namespace generation {

// One thread of cudaRand as the emulated device runs it.
void runEmulatedCudaRandThread(double* buffer, gpu::ThreadPosition position);

}  // namespace generation
