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

struct Status {
  bool ok = true;
  std::string errorText;

  static Status success() { return {}; }
  static Status failure(std::string text) { return {false, std::move(text)}; }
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
  virtual Status release(double* deviceBuffer) = 0;
};

// The real CUDA runtime, or nullptr when the program is built without it.
std::unique_ptr<Platform> makeCudaRuntimePlatform();

// Why the CUDA runtime, built in, does not serve.
struct CudaUnavailable {
  // The runtime's own text for the failed device count; empty when it reported no device
  // without an error.
  std::string errorText;
};

struct ServingPlatform {
  std::unique_ptr<Platform> platform;
  std::optional<CudaUnavailable> cudaUnavailable;
};

// The CUDA runtime when it is built in and reports a device, the emulated device otherwise.
// The entry calls this once, so one process never mixes the two.
ServingPlatform chooseServingPlatform();

}  // namespace gpu
