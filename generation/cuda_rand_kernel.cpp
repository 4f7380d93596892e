// SPDX-License-Identifier: MIT
#include "generation/cuda_rand_kernel.hpp"

#include "generation/cuda_rand.hpp"
#include "generation/cuda_rand_emulated.hpp"

namespace generation {
namespace {

// The buffer holds one element per thread of a block, stored by the threads of block 0.
std::size_t elementsStored(gpu::LaunchShape shape) { return shape.threadsPerBlock; }

}  // namespace

gpu::Kernel cudaRandKernel() {
  // The threads of later blocks own no element, or, where the 32-bit index wraps round,
  // one that a thread of block 0 owns too: block 0 alone leaves the buffer as a whole grid
  // may, so the cost of the emulated device does not grow with the block count.
  constexpr std::uint32_t kBlocksThatSuffice = 1;
  return {cudaRandGpuEntry(), &runEmulatedCudaRandThread, kBlocksThatSuffice, &elementsStored};
}

}  // namespace generation
