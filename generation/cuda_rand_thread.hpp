// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpu/host_device.hpp"
#include "gpu/kernel.hpp"
#include "gpu/xorwow.hpp"

// The per-thread work of the kernel cudaRand, written once for the GPU and the emulated
// device. `Services` gives what differs between them: the cycle counter and the generator
// (State, seed(), uniformDouble()).
namespace generation {

// Taken modulo 2^32 and read as signed, as the device's 32-bit arithmetic does.
GPURAND_HOST_DEVICE inline std::int32_t globalThreadIndex(gpu::ThreadPosition position) {
  return static_cast<std::int32_t>(position.blockIndex * position.blockSize + position.threadIndex);
}

// Both terms sign-extended: a counter reading with its top bit set fills the upper half.
GPURAND_HOST_DEVICE inline std::uint64_t seedFrom(std::int32_t counterReading,
                                                  std::int32_t globalIndex) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(counterReading) +
                                    static_cast<std::int64_t>(globalIndex));
}

// The buffer holds one element per thread of a block, so only the global indices below the
// block size own one: those of block 0's threads. The threads of later blocks store nothing.
GPURAND_HOST_DEVICE inline std::uint32_t elementsOwned(std::uint32_t blockSize) {
  return blockSize;
}
GPURAND_HOST_DEVICE inline bool ownsElement(std::int32_t globalIndex, std::uint32_t blockSize) {
  return globalIndex >= 0 && static_cast<std::uint32_t>(globalIndex) < elementsOwned(blockSize);
}

template <class Services>
GPURAND_HOST_DEVICE inline double uniformFromSeed(std::uint64_t seed) {
  typename Services::State state;
  Services::seed(seed, &state);
  return Services::uniformDouble(&state);
}

template <class Services>
GPURAND_HOST_DEVICE inline void runCudaRandThread(double* buffer, gpu::ThreadPosition position) {
  const std::int32_t index = globalThreadIndex(position);
  if (!ownsElement(index, position.blockSize)) return;
  const std::int32_t counter = Services::readCycleCounter();
  buffer[index] = uniformFromSeed<Services>(seedFrom(counter, index));
}

// The emulated device's services: our XORWOW, which reproduces cuRAND's, and the counter
// reading that `Counter::read()` gives.
template <class Counter>
struct EmulatedServices {
  using State = gpu::xorwow::State;

  static std::int32_t readCycleCounter() { return Counter::read(); }
  static void seed(std::uint64_t seed, State* state) { *state = gpu::xorwow::seeded(seed); }
  static double uniformDouble(State* state) { return gpu::xorwow::uniformDouble(*state); }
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

}  // namespace generation
