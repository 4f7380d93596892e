// SPDX-License-Identifier: MIT
#include "gpu/cuda_runtime_platform.hpp"

// Linked instead of the CUDA runtime platform when the program is built without CUDA.
namespace gpu {

std::optional<CudaRuntimeDevices> queryCudaRuntimeDevices(const Kernel&) { return std::nullopt; }

}  // namespace gpu
