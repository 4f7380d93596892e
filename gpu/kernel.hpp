// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// A kernel as the platform layer launches it, without knowing what it computes.
namespace gpu {

// A one-dimensional launch: grid (blocks, 1, 1) of blocks (threadsPerBlock, 1, 1).
struct LaunchShape {
  std::uint32_t blocks = 0;
  std::uint32_t threadsPerBlock = 0;
};

// One thread's place in a launch: blockIdx.x, blockDim.x and threadIdx.x.
struct ThreadPosition {
  std::uint32_t blockIndex;
  std::uint32_t blockSize;
  std::uint32_t threadIndex;
};

// A kernel whose one argument is a buffer of doubles, as each device runs it.
struct Kernel {
  // The host-side stub under which the CUDA runtime registered the kernel; null where the
  // program is built without CUDA.
  const void* gpuEntry;
  // One thread's work, which the emulated device runs on the host.
  void (*runThreadOnHost)(double* buffer, ThreadPosition position);
  // How many leading blocks leave the buffer as the whole grid may leave it. Blocks run in
  // no set order, so where the later blocks store nothing, or only what a leading block
  // stores too, a schedule that runs the leading blocks last ends as they alone do; the
  // emulated device runs no more than these.
  std::uint32_t blocksThatSuffice;
  // How many elements, from the buffer's start, a launch of this shape may store to.
  std::size_t (*elementsStored)(LaunchShape shape);
};

}  // namespace gpu
