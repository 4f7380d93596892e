// SPDX-License-Identifier: MIT
#include "generation/cuda_rand_emulated.hpp"

#include <cstdint>

#include "generation/emulated_clock.hpp"

namespace generation {
namespace {

struct EmulatedClock {
  // Readings from 2^31 up turn negative here, 0xffffffff into -1, and seedFrom then sign-extends
  // them.
  static std::int32_t read() { return static_cast<std::int32_t>(emulatedClock()); }
};

}  // namespace

bool runCudaRandOnEmulatedDevice(double* buffer, std::size_t bufferElements,
                                 gpu::LaunchShape shape) {
  // Each thread that runs takes its own clock reading, so seeds differ between runs.
  return runCudaRandGridOnHost<EmulatedServices<EmulatedClock>>(buffer, bufferElements, shape);
}

}  // namespace generation
