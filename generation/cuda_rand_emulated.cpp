// SPDX-License-Identifier: MIT
#include <cstdint>

#include "generation/cuda_rand.hpp"
#include "generation/cuda_rand_thread.hpp"
#include "gpu/emulated_clock.hpp"

namespace generation {
namespace {

struct EmulatedClock {
  static std::int32_t read() { return static_cast<std::int32_t>(gpu::emulatedClock()); }
};

bool runOnEmulatedDevice(double* buffer, std::size_t bufferElements, gpu::LaunchShape shape) {
  return runCudaRandGridOnHost<EmulatedServices<EmulatedClock>>(buffer, bufferElements, shape);
}

}  // namespace

gpu::Kernel cudaRandKernel() { return {cudaRandHostStub(), &runOnEmulatedDevice}; }

}  // namespace generation
