// SPDX-License-Identifier: MIT
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gpu/platform.hpp"

namespace tests {

// A platform double: devices and failures as the test sets them, and a record of what the
// code under test asked of it.
class FakePlatform final : public gpu::Platform {
 public:
  // What the test sets.
  std::vector<gpu::DeviceProperties> devices;
  // Keyed by device index; an index without an entry gets its properties from `devices`.
  std::map<int, std::string> propertyErrors;
  std::optional<std::string> allocateError;
  std::optional<std::string> launchError;
  std::optional<std::string> copyError;
  std::vector<double> kernelValues;  // what a launch stores from element 0 on

  // What the code asked.
  int liveBuffers = 0;
  // Size of the last successful allocation; a refused one leaves it alone.
  std::size_t allocatedBytes = 0;
  // Set before launchError is looked at, so a refused launch is recorded too.
  std::optional<gpu::LaunchShape> launched;
  std::optional<gpu::Kernel> launchedKernel;
  std::vector<int> propertyQueries;

  gpu::Status deviceCount(int& count) override {
    count = static_cast<int>(devices.size());
    return gpu::Status::success();
  }

  gpu::Status deviceProperties(int index, gpu::DeviceProperties& properties) override {
    // Recorded ahead of the error lookup, so failed queries appear as well, in call order.
    propertyQueries.push_back(index);
    if (const auto error = propertyErrors.find(index); error != propertyErrors.end()) {
      return gpu::Status::failure(error->second.c_str());
    }
    // at() throws std::out_of_range for an index beyond the devices set by the test.
    properties = devices.at(static_cast<std::size_t>(index));
    return gpu::Status::success();
  }

  gpu::Status allocate(std::size_t bytes, double*& deviceBuffer) override {
    if (allocateError) return gpu::Status::failure(allocateError->c_str());
    // One vector backs every allocation, so a second allocate overwrites the first buffer's
    // contents and may move it. Elements start at 0.0, which is what those beyond kernelValues
    // still hold after a launch.
    memory_.assign(bytes / sizeof(double), 0.0);
    deviceBuffer = memory_.data();
    allocatedBytes = bytes;
    ++liveBuffers;
    return gpu::Status::success();
  }

  gpu::Status launch(const gpu::Kernel& kernel, gpu::LaunchShape shape,
                     double* deviceBuffer) override {
    launched = shape;
    launchedKernel = kernel;
    if (launchError) return gpu::Status::failure(launchError->c_str());
    // The test must keep kernelValues no longer than the buffer: 4 values need 32 bytes.
    std::memcpy(deviceBuffer, kernelValues.data(), kernelValues.size() * sizeof(double));
    return gpu::Status::success();
  }

  gpu::Status copyToHost(double* hostBuffer, const double* deviceBuffer,
                         std::size_t bytes) override {
    if (copyError) return gpu::Status::failure(copyError->c_str());
    std::memcpy(hostBuffer, deviceBuffer, bytes);
    return gpu::Status::success();
  }

  gpu::Status release(double*) noexcept override {
    // Only the count changes; memory_ keeps its contents until the next allocate.
    --liveBuffers;
    return gpu::Status::success();
  }

 private:
  std::vector<double> memory_;
};

}  // namespace tests
