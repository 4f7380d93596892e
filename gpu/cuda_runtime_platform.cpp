// SPDX-License-Identifier: MIT
#include <cuda_runtime_api.h>

#include <cstring>
#include <new>

#include "gpu/cuda_runtime_platform.hpp"

namespace gpu {
namespace {

// The runtime allocates host memory of its own for the device queries; where that fails, the
// program has run out of memory as where one of its own allocations fails, and ends as it
// does then, rather than take the runtime for one without a device.
void throwIfOutOfMemory(cudaError_t error) {
  if (error == cudaErrorMemoryAllocation) throw std::bad_alloc();
}

Status statusOf(cudaError_t error) {
  if (error == cudaSuccess) return Status::success();
  return Status::failure(cudaGetErrorString(error));
}

class CudaRuntimePlatform final : public Platform {
 public:
  Status deviceCount(int& count) override { return statusOf(cudaGetDeviceCount(&count)); }

  Status deviceProperties(int index, DeviceProperties& properties) override {
    cudaDeviceProp record{};
    const cudaError_t error = cudaGetDeviceProperties(&record, index);
    throwIfOutOfMemory(error);
    const Status status = statusOf(error);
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

  Status release(double* deviceBuffer) noexcept override {
    return statusOf(cudaFree(deviceBuffer));
  }
};

// The runtime gives one error for no driver and for a driver too old, and the same for a
// driver library that cannot be loaded; its versions tell them apart.
CudaUnavailable whyNoDevice(cudaError_t countError) {
  using Reason = CudaUnavailable::Reason;
  CudaUnavailable why{Reason::RuntimeError, cudaGetErrorString(countError), 0, 0};
  int driver = 0;
  int runtime = 0;
  if (cudaDriverGetVersion(&driver) != cudaSuccess ||
      cudaRuntimeGetVersion(&runtime) != cudaSuccess) {
    return why;
  }
  // The driver's version is 0 where no driver library could be loaded.
  if (driver == 0) {
    why.reason = Reason::NoDriver;
  } else if (countError == cudaErrorInsufficientDriver && driver < runtime) {
    why = {Reason::DriverTooOld, why.errorText, driver, runtime};
  }
  return why;
}

}  // namespace

std::unique_ptr<Platform> makeCudaRuntimePlatform() {
  return std::make_unique<CudaRuntimePlatform>();
}

std::optional<CudaRuntimeDevices> queryCudaRuntimeDevices() {
  CudaRuntimeDevices devices;
  // Without a driver, with one too old for the runtime, or without a device, the runtime
  // answers with an error rather than with zero devices.
  int count = 0;
  const cudaError_t error = cudaGetDeviceCount(&count);
  throwIfOutOfMemory(error);
  if (error == cudaSuccess && count > 0) {
    devices.platform = makeCudaRuntimePlatform();
    devices.count = count;
  } else if (error != cudaSuccess) {
    devices.unavailable = whyNoDevice(error);
  }
  return devices;
}

}  // namespace gpu
