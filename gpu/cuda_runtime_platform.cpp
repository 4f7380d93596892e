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
// driver library that cannot be loaded; its versions tell them apart. A driver without a GPU
// is an error of its own.
CudaUnavailable whyNoDevice(cudaError_t countError) {
  using Reason = CudaUnavailable::Reason;
  CudaUnavailable why{Reason::RuntimeError, cudaGetErrorString(countError), 0, 0};
  if (countError == cudaErrorNoDevice) {
    why.reason = Reason::NoDevice;
    return why;
  }
  // The driver's version is 0 where no driver library could be loaded; CUDA 11.8's runtime
  // then cannot give its own version either.
  int driver = 0;
  if (cudaDriverGetVersion(&driver) != cudaSuccess) return why;
  int runtime = 0;
  if (driver == 0) {
    why.reason = Reason::NoDriver;
  } else if (countError == cudaErrorInsufficientDriver &&
             cudaRuntimeGetVersion(&runtime) == cudaSuccess && driver < runtime) {
    why = {Reason::DriverTooOld, why.errorText, driver, runtime};
  }
  return why;
}

// What the runtime answers, loading a kernel, where neither the machine code nor the PTX that
// the build carries runs on the GPU with its driver.
bool cannotRunKernel(cudaError_t error) {
  return error == cudaErrorNoKernelImageForDevice || error == cudaErrorUnsupportedPtxVersion ||
         error == cudaErrorInvalidPtx || error == cudaErrorJitCompilerNotFound;
}

// The kernel runs on device 0, the runtime's current device. Whether the GPU and its driver can
// load it shows only once the runtime is asked something of the kernel: asked before the
// device is chosen, so that the emulated device can serve instead.
std::optional<CudaUnavailable> whyKernelCannotRun(const Kernel& kernel) {
  cudaFuncAttributes attributes{};
  const cudaError_t error = cudaFuncGetAttributes(&attributes, kernel.hostStub);
  throwIfOutOfMemory(error);
  if (!cannotRunKernel(error)) return std::nullopt;
  using Reason = CudaUnavailable::Reason;
  CudaUnavailable why{Reason::RuntimeError, cudaGetErrorString(error), 0, 0};
  if (!CudaRuntimePlatform().deviceProperties(0, why.gpu).ok) return why;
  why.reason = Reason::KernelCannotRun;
  why.deviceCode = kernel.deviceCode;
  why.servingCudaVersion =
      oldestServingCudaVersion(kernel.deviceCode, why.gpu.major, why.gpu.minor);
  return why;
}

}  // namespace

std::unique_ptr<Platform> makeCudaRuntimePlatform() {
  return std::make_unique<CudaRuntimePlatform>();
}

std::optional<CudaRuntimeDevices> queryCudaRuntimeDevices(const Kernel& kernel) {
  CudaRuntimeDevices devices;
  // Without a driver, with one too old for the runtime, or without a device, the runtime
  // answers with an error rather than with zero devices.
  int count = 0;
  const cudaError_t error = cudaGetDeviceCount(&count);
  throwIfOutOfMemory(error);
  if (error != cudaSuccess) {
    devices.unavailable = whyNoDevice(error);
  } else if (count > 0) {
    if (std::optional<CudaUnavailable> why = whyKernelCannotRun(kernel)) {
      devices.unavailable = std::move(*why);
    } else {
      devices.platform = makeCudaRuntimePlatform();
      devices.count = count;
    }
  }
  return devices;
}

}  // namespace gpu
