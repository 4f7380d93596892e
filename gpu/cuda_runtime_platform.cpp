#include <cuda_runtime_api.h>

#include <cstring>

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
    properties = DeviceProperties{
        std::string(record.name, strnlen(record.name, sizeof record.name)), record.major,
        record.minor, record.multiProcessorCount, record.maxThreadsPerBlock};
    return status;
  }

  Status allocate(std::size_t bytes, double*& deviceBuffer) override {
    return statusOf(cudaMalloc(reinterpret_cast<void**>(&deviceBuffer), bytes));
  }

  // The launch's own result: a refused configuration is this call's error, never one that
  // a later query might or might not find.
  Status launch(const Kernel& kernel, LaunchShape shape, double* deviceBuffer) override {
    void* arguments[] = {&deviceBuffer};
    return statusOf(cudaLaunchKernel(kernel.hostStub, dim3(shape.blocks),
                                     dim3(shape.threadsPerBlock), arguments, 0, nullptr));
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
