// SPDX-License-Identifier: MIT
#include "tests/fixed_counter_threads.hpp"

#include "gpu/xorwow.hpp"

namespace tests {
namespace {

// Runs one cudaRand thread on the host against a cycle counter that holds a preset reading. The
// thread template gets its services as a type, without an object, so the reading lives in a static
// that all calls share.
struct FixedCounterServices {
  static inline std::int32_t counter = 0;
  using State = gpu::xorwow::State;
  static std::int32_t readCycleCounter() { return counter; }
  static void seed(std::uint64_t seed, State* state) { *state = gpu::xorwow::seeded(seed); }
  static double uniformDouble(State* state) { return gpu::xorwow::uniformDouble(*state); }
};

}  // namespace

void runEmulatedThreadWithCounter(double* buffer, generation::ThreadPosition position,
                                  std::int32_t counter) {
  FixedCounterServices::counter = counter;
  generation::runCudaRandThread<FixedCounterServices>(buffer, position);
}

}  // namespace tests
