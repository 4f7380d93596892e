// SPDX-License-Identifier: MIT
#include "tests/gpu/fixed_counter_kernel.hpp"

#include "generation/cuda_rand_gpu.cuh"
#include "generation/cuda_rand_thread.hpp"

namespace {

__device__ std::int32_t fixedCounter;

struct FixedGpuCounter {
  __device__ static std::int32_t read() { return fixedCounter; }
};

__global__ void runFixedCounterThreads(double* buffer) {
  generation::runCudaRandThread<generation::GpuServices<FixedGpuCounter>>(
      buffer, {blockIdx.x, blockDim.x, threadIdx.x});
}

}  // namespace

namespace tests {

cudaError_t setFixedCounter(std::int32_t counter) {
  return cudaMemcpyToSymbol(fixedCounter, &counter, sizeof counter);
}

cudaError_t launchFixedCounterThreads(double* buffer, std::uint32_t blocks, std::uint32_t threads) {
  runFixedCounterThreads<<<blocks, threads>>>(buffer);
  return cudaGetLastError();
}

}  // namespace tests
