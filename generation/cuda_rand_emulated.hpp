// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "generation/cuda_rand_thread.hpp"
#include "generation/xorwow.hpp"
#include "gpu/kernel.hpp"

// cudaRand on the emulated device: the per-thread code with our XORWOW, over the grid.
namespace generation {

// The emulated device's services: our XORWOW, which reproduces cuRAND's, and the counter
// reading that `Counter::read()` gives.
template <class Counter>
struct EmulatedServices {
  using State = xorwow::State;

  static std::int32_t readCycleCounter() { return Counter::read(); }
  static void seed(std::uint64_t seed, State* state) { *state = xorwow::seeded(seed); }
  static double uniformDouble(State* state) { return xorwow::uniformDouble(*state); }
};

// The grid as the emulated device runs it: block 0 alone. Blocks run in no set order, and a
// thread of a later block owns no element or, where the 32-bit index wraps round, one that a
// thread of block 0 owns too; a schedule that runs block 0 last leaves the buffer as block 0
// alone does, so the cost does not grow with the block count. False, with nothing stored,
// where the buffer is too small for the elements that the grid owns: a GPU would fault.
template <class Services>
bool runCudaRandGridOnHost(double* buffer, std::size_t bufferElements, gpu::LaunchShape shape) {
  if (bufferElements < elementsOwned(shape.threadsPerBlock)) return false;
  for (std::uint32_t thread = 0; thread < shape.threadsPerBlock; ++thread) {
    runCudaRandThread<Services>(buffer, {0, shape.threadsPerBlock, thread});
  }
  return true;
}

// The emulated device's grid of cudaRand, its counter the emulated cycle counter: what the
// emulated platform calls as Kernel::runGridOnHost.
bool runCudaRandOnEmulatedDevice(double* buffer, std::size_t bufferElements,
                                 gpu::LaunchShape shape);

}  // namespace generation
