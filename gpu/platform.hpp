// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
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

}  // namespace gpu
