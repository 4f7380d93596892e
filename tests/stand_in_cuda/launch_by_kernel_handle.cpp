// SPDX-License-Identifier: MIT
// Since CUDA 12 a generated launch stub goes through a kernel handle instead of calling
// cudaLaunchKernel with its own address. Built only for those toolkits: older headers have
// no cudaKernel_t.
#include <cuda_runtime_api.h>

#include "tests/stand_in_cuda/state.hpp"

extern "C" {

cudaError_t __cudaGetKernel(cudaKernel_t* kernel, const void* hostStub) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    stand_in::Function* function = stand_in::findFunction(hostStub);
    const cudaError_t error = function == nullptr ? cudaErrorInvalidDeviceFunction : cudaSuccess;
    stand_in::record("__cudaGetKernel(" + stand_in::describeFunction(hostStub) +
                     ") = " + std::to_string(error));
    if (error == cudaSuccess) *kernel = reinterpret_cast<cudaKernel_t>(function);
    return error;
  });
}

cudaError_t __cudaLaunchKernel(cudaKernel_t kernel, dim3 grid, dim3 block, void** arguments,
                               std::size_t sharedMemory, cudaStream_t stream) {
  // Recorded, and failed where a test says so, as the cudaLaunchKernel that it amounts to.
  auto* function = reinterpret_cast<stand_in::Function*>(kernel);
  return cudaLaunchKernel(function->hostStub, grid, block, arguments, sharedMemory, stream);
}

}  // extern "C"
