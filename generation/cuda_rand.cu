// SPDX-License-Identifier: MIT
#include <cuda_runtime_api.h>

#include "generation/cuda_rand.hpp"
#include "generation/cuda_rand_device_code.hpp"
#include "generation/cuda_rand_emulated.hpp"
#include "generation/cuda_rand_gpu.cuh"
#include "generation/cuda_rand_thread.hpp"

__global__ void cudaRand(double* buffer) {
  generation::runCudaRandThread<generation::GpuServices<generation::ClockCounter>>(
      buffer, {blockIdx.x, blockDim.x, threadIdx.x});
}

namespace generation {

gpu::Kernel cudaRandKernel() {
  return {reinterpret_cast<const void*>(&cudaRand),
          &runCudaRandOnEmulatedDevice,
          {device_code::kMachineCode, device_code::kPtx, CUDART_VERSION}};
}

}  // namespace generation
