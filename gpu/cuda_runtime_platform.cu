#include <cuda_runtime.h>

#include "generation/cuda_rand.cuh"
#include "gpu/platform.hpp"

namespace gpu {
namespace {

Status statusOf(cudaError_t error) {
  if (error == cudaSuccess) return Status::success();
  return Status::failure(cudaGetErrorString(error));
}

class CudaRuntimePlatform final : public Platform {
 public:
  Status deviceCount(int& count) override { return statusOf(cudaGetDeviceCount(&count)); }

  Status deviceProperties(int index, DeviceProperties& properties) override {
    cudaDeviceProp record{};
    const Status status = statusOf(cudaGetDeviceProperties(&record, index));
    if (!status.ok) return status;
    properties = DeviceProperties{record.name, record.major, record.minor,
                                  record.multiProcessorCount, record.maxThreadsPerBlock};
    return status;
  }

  Status allocate(std::size_t bytes, double*& deviceBuffer) override {
    return statusOf(cudaMalloc(&deviceBuffer, bytes));
  }

  Status launchCudaRand(LaunchShape shape, double* deviceBuffer) override {
    cudaRand<<<dim3(shape.blocks), dim3(shape.threadsPerBlock)>>>(deviceBuffer);
    return statusOf(cudaGetLastError());
  }

  Status copyToHost(double* hostBuffer, const double* deviceBuffer, std::size_t bytes) override {
    return statusOf(cudaMemcpy(hostBuffer, deviceBuffer, bytes, cudaMemcpyDeviceToHost));
  }

  Status release(double* deviceBuffer) override { return statusOf(cudaFree(deviceBuffer)); }
};

}  // namespace

std::unique_ptr<Platform> makeCudaRuntimePlatform() {
  return std::make_unique<CudaRuntimePlatform>();
}

}  // namespace gpu
