#include "generation/cuda_rand_emulated.hpp"

#include <x86intrin.h>

#include <cstdint>

#include "gpu/xorwow.hpp"

namespace generation {
namespace {

struct EmulatedServices {
  using State = gpu::xorwow::State;

  // The low half of the time-stamp counter stands in for the multiprocessor's %clock.
  static std::int32_t readCycleCounter() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(__rdtsc()));
  }
  static void seed(std::uint64_t seed, State* state) { *state = gpu::xorwow::seeded(seed); }
  static double uniformDouble(State* state) { return gpu::xorwow::uniformDouble(*state); }
};

}  // namespace

void runEmulatedCudaRandThread(double* buffer, gpu::ThreadPosition position) {
  runCudaRandThread<EmulatedServices>(buffer, position);
}

}  // namespace generation
