// SPDX-License-Identifier: MIT
#pragma once

#include "gpu/kernel.hpp"

// Defined by cuda_rand.cu, or by cuda_rand_absent.cpp where the program is built without CUDA.
namespace generation {

// cudaRand as either device launches it: its host-side stub, under which the CUDA runtime
// knows it by its device name _Z8cudaRandPd (null without CUDA), and its grid on the
// emulated device.
gpu::Kernel cudaRandKernel();

}  // namespace generation
