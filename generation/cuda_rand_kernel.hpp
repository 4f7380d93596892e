// SPDX-License-Identifier: MIT
#pragma once

#include "gpu/kernel.hpp"

namespace generation {

// cudaRand as either device launches it.
gpu::Kernel cudaRandKernel();

}  // namespace generation
