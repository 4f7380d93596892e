// SPDX-License-Identifier: MIT
#include "generation/cuda_rand.hpp"
#include "generation/cuda_rand_emulated.hpp"

// Linked instead of the compiled kernel when the program is built without CUDA.
namespace generation {

gpu::Kernel cudaRandKernel() { return {nullptr, &runCudaRandOnEmulatedDevice}; }

}  // namespace generation
