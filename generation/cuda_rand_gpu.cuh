// SPDX-License-Identifier: MIT
#pragma once

#include <curand_kernel.h>

#include <cstdint>

// The GPU's services for the per-thread code of cudaRand: cuRAND's XORWOW, and the counter
// reading that `Counter::read()` gives.
namespace generation {

template <class Counter>
struct GpuServices {
  using State = curandStateXORWOW;

  __device__ static std::int32_t readCycleCounter() { return Counter::read(); }
  __device__ static void seed(std::uint64_t seed, State* state) { curand_init(seed, 0, 0, state); }
  __device__ static double uniformDouble(State* state) { return curand_uniform_double(state); }
};

// The multiprocessor's 32-bit %clock: clock() compiles to the 64-bit counter on current
// toolkits.
struct ClockCounter {
  __device__ static std::int32_t read() {
    std::uint32_t reading;
    asm volatile("mov.u32 %0, %%clock;" : "=r"(reading));
    return static_cast<std::int32_t>(reading);
  }
};

}  // namespace generation
