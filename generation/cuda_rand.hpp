// SPDX-License-Identifier: MIT
#pragma once

namespace generation {

// The host-side stub of the kernel cudaRand, under which the CUDA runtime knows it by its
// device name _Z8cudaRandPd; null where the program is built without CUDA.
const void* cudaRandGpuEntry();

}  // namespace generation
