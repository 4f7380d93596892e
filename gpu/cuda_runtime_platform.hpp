// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "gpu/platform.hpp"

// Only a build with the CUDA runtime built in defines it.
namespace gpu {

// The real CUDA runtime.
std::unique_ptr<Platform> makeCudaRuntimePlatform();

}  // namespace gpu
