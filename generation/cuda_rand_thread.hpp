// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "generation/host_device.hpp"

// The per-thread work of the kernel cudaRand, written once for the GPU and the emulated
// device. `Services` gives what differs between them: the cycle counter and the generator
// (State, seed(), uniformDouble()).
namespace generation {

// One thread's place in a launch: blockIdx.x, blockDim.x and threadIdx.x.
struct ThreadPosition {
  std::uint32_t blockIndex;
  std::uint32_t blockSize;
  std::uint32_t threadIndex;
};

// Taken modulo 2^32 and read as signed, as the device's 32-bit arithmetic does.
GPURAND_HOST_DEVICE inline std::int32_t globalThreadIndex(ThreadPosition position) {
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
GPURAND_HOST_DEVICE inline void runCudaRandThread(double* buffer, ThreadPosition position) {
  const std::int32_t index = globalThreadIndex(position);
  if (!ownsElement(index, position.blockSize)) return;
  const std::int32_t counter = Services::readCycleCounter();
  buffer[index] = uniformFromSeed<Services>(seedFrom(counter, index));
}

}  // namespace generation
