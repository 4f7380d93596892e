// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "gpu/platform.hpp"

// The real CUDA runtime. A build without it links cuda_runtime_absent.cpp, which defines
// queryCudaRuntimeDevices alone.
namespace gpu {

// Why the CUDA runtime, built in, does not serve.
struct CudaUnavailable {
  enum class Reason {
    NoDevice,         // the device count is 0, or the runtime finds no device
    NoDriver,         // no driver library could be loaded
    DriverTooOld,     // the driver supports an older CUDA than the runtime needs
    KernelCannotRun,  // device 0 has no kernel image that it or its driver can run
    RuntimeError,     // anything else, in the runtime's words
  };
  Reason reason = Reason::NoDevice;
  // The runtime's own text for the failed device count, or for the kernel's failed load.
  const char* errorText = "";
  // As cudaDriverGetVersion and cudaRuntimeGetVersion give them, 1000 × major + 10 × minor;
  // known for DriverTooOld.
  int driverVersion = 0;
  int runtimeVersion = 0;
  // Known for KernelCannotRun: device 0, what the build carries of the kernel, and the oldest
  // CUDA version whose driver would run it there (0: none, with this build).
  DeviceProperties gpu = {};
  DeviceCode deviceCode = {};
  int servingCudaVersion = 0;
};

// The CUDA runtime's answer to the device count, asked once, and to whether device 0, which
// would serve, can run the kernel: the runtime with its devices, or no platform and why.
struct CudaRuntimeDevices {
  std::unique_ptr<Platform> platform;
  int count = 0;
  CudaUnavailable unavailable;
};

// nullopt where the program is built without the CUDA runtime. Throws std::bad_alloc where the
// runtime ran out of memory answering, as its property query does: that is no missing device.
std::optional<CudaRuntimeDevices> queryCudaRuntimeDevices(const Kernel& kernel);

// Only a build with the CUDA runtime built in defines it.
std::unique_ptr<Platform> makeCudaRuntimePlatform();

}  // namespace gpu
