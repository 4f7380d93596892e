// SPDX-License-Identifier: MIT
#include "tests/support/fixed_counter_threads.hpp"

#include "generation/cuda_rand_emulated.hpp"

namespace tests {
namespace {

struct FixedCounter {
  // Static because the services take the counter as a type, with no object to carry a value. Every
  // thread run shares it.
  static inline std::int32_t reading = 0;
  static std::int32_t read() { return reading; }
};
using FixedCounterServices = generation::EmulatedServices<FixedCounter>;

}  // namespace

void runEmulatedThreadWithCounter(double* buffer, generation::ThreadPosition position,
                                  std::int32_t counter) {
  // Must precede the run, which reads the counter through FixedCounter. The value stays set
  // afterwards, so calls with different counters must not overlap.
  FixedCounter::reading = counter;
  generation::runCudaRandThread<FixedCounterServices>(buffer, position);
}

bool runEmulatedGridWithCounter(double* buffer, std::size_t bufferElements, gpu::LaunchShape shape,
                                std::int32_t counter) {
  FixedCounter::reading = counter;
  return generation::runCudaRandGridOnHost<FixedCounterServices>(buffer, bufferElements, shape);
}

}  // namespace tests
