// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "gpu/cuda_runtime_platform.hpp"
#include "gpu/platform.hpp"

namespace gpu {

struct ServingPlatform {
  std::unique_ptr<Platform> platform;
  // Queried once, as the platform was chosen: the report and the generation run see the same.
  int deviceCount = 0;
  std::optional<CudaUnavailable> cudaUnavailable;
};

// The CUDA runtime when it is built in and reports a device that can run `kernel`, the
// emulated device where it reports none or its device cannot; out of memory in its answers is
// std::bad_alloc, never the emulated device. The entry calls this once, so one process never
// mixes the two.
ServingPlatform chooseServingPlatform(const Kernel& kernel);

}  // namespace gpu
