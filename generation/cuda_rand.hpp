// SPDX-License-Identifier: MIT
#pragma once

#include "gpu/kernel.hpp"

namespace generation {

// cudaRand as either device launches it.
gpu::Kernel cudaRandKernel();

// The host-side stub of cudaRand, under which the CUDA runtime knows it by its device name
// _Z8cudaRandPd; null where the program is built without CUDA.
const void* cudaRandHostStub();

}  // namespace generation
