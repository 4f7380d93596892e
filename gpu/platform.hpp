// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "gpu/kernel.hpp"

// What the program needs of a CUDA runtime, served by the real runtime or by the
// emulated device. Every call reports a status that carries the runtime's error text.
namespace gpu {

// The error texts are the runtime's own, which live as long as the program: a status is made
// without allocating, so that a failure can be reported where memory has run out, and a
// release can report one from a destructor.
struct Status {
  bool ok = true;
  const char* errorText = "";

  static Status success() { return {}; }
  static Status failure(const char* text) { return {false, text}; }
};

struct DeviceProperties {
  std::string name;
  int major = 0;
  int minor = 0;
  int multiProcessorCount = 0;
  int maxThreadsPerBlock = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual Status deviceCount(int& count) = 0;
  virtual Status deviceProperties(int index, DeviceProperties& properties) = 0;
  virtual Status allocate(std::size_t bytes, double*& deviceBuffer) = 0;
  // On the default stream, with deviceBuffer as the kernel's one argument.
  virtual Status launch(const Kernel& kernel, LaunchShape shape, double* deviceBuffer) = 0;
  // Synchronous: returns once the kernel has finished and the values are in hostBuffer.
  virtual Status copyToHost(double* hostBuffer, const double* deviceBuffer, std::size_t bytes) = 0;
  // Called from destructors, also while an exception unwinds.
  virtual Status release(double* deviceBuffer) noexcept = 0;
};

// Why the CUDA runtime, built in, does not serve.
struct CudaUnavailable {
  enum class Reason {
    NoDevice,      // the device count is 0, without an error
    NoDriver,      // no driver library could be loaded
    DriverTooOld,  // the driver supports an older CUDA than the runtime needs
    RuntimeError,  // anything else, in the runtime's words
  };
  Reason reason = Reason::NoDevice;
  // The runtime's own text for the failed device count.
  const char* errorText = "";
  // As cudaDriverGetVersion and cudaRuntimeGetVersion give them, 1000 × major + 10 × minor;
  // known for DriverTooOld.
  int driverVersion = 0;
  int runtimeVersion = 0;
};

// The CUDA runtime's answer to the device count, asked once: the runtime with its devices, or
// no platform and why.
struct CudaRuntimeDevices {
  std::unique_ptr<Platform> platform;
  int count = 0;
  CudaUnavailable unavailable;
};

// nullopt where the program is built without the CUDA runtime. Throws std::bad_alloc where the
// runtime ran out of memory answering, as its property query does: that is no missing device.
std::optional<CudaRuntimeDevices> queryCudaRuntimeDevices();

struct ServingPlatform {
  std::unique_ptr<Platform> platform;
  // Queried once, as the platform was chosen: the report and the generation run see the same.
  int deviceCount = 0;
  std::optional<CudaUnavailable> cudaUnavailable;
};

// The CUDA runtime when it is built in and reports a device, the emulated device where it
// reports none; out of memory in its device count is std::bad_alloc, never the emulated device.
// The entry calls this once, so one process never mixes the two.
ServingPlatform chooseServingPlatform();

}  // namespace gpu
