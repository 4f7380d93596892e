// SPDX-License-Identifier: MIT
#include "generation/cuda_rand.hpp"

// Linked instead of the compiled kernel when the program is built without CUDA.
namespace generation {

const void* cudaRandHostStub() { return nullptr; }

}  // namespace generation
