// SPDX-License-Identifier: MIT
#include <curand_kernel.h>

#include <cstdint>

#include "generation/cuda_rand.hpp"
#include "generation/cuda_rand_thread.hpp"

namespace {

struct GpuServices {
  using State = curandStateXORWOW;

  // The 32-bit %clock: clock() compiles to the 64-bit counter on current toolkits.
  __device__ static std::int32_t readCycleCounter() {
    std::uint32_t reading;
    asm volatile("mov.u32 %0, %%clock;" : "=r"(reading));
    return static_cast<std::int32_t>(reading);
  }
  __device__ static void seed(std::uint64_t seed, State* state) { curand_init(seed, 0, 0, state); }
  __device__ static double uniformDouble(State* state) { return curand_uniform_double(state); }
};

}  // namespace

__global__ void cudaRand(double* buffer) {
  generation::runCudaRandThread<GpuServices>(buffer, {blockIdx.x, blockDim.x, threadIdx.x});
}

namespace generation {

const void* cudaRandGpuEntry() { return reinterpret_cast<const void*>(&cudaRand); }

}  // namespace generation
