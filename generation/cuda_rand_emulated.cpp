// SPDX-License-Identifier: MIT
#include "generation/cuda_rand_emulated.hpp"

#include <cstdint>

#include "gpu/emulated_clock.hpp"
#include "gpu/xorwow.hpp"

namespace generation {
namespace {

struct EmulatedServices {
  using State = gpu::xorwow::State;

  static std::int32_t readCycleCounter() { return static_cast<std::int32_t>(gpu::emulatedClock()); }
  static void seed(std::uint64_t seed, State* state) { *state = gpu::xorwow::seeded(seed); }
  static double uniformDouble(State* state) { return gpu::xorwow::uniformDouble(*state); }
};

}  // namespace

void runEmulatedCudaRandThread(double* buffer, gpu::ThreadPosition position) {
  runCudaRandThread<EmulatedServices>(buffer, position);
}

}  // namespace generation
