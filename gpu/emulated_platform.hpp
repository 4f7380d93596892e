// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "gpu/platform.hpp"

namespace gpu {

// One CUDA device of compute capability 3.0 emulated on the CPU. It runs a kernel's grid on
// the calling thread, as the kernel's runGridOnHost does it.
class EmulatedPlatform final : public Platform {
 public:
  static constexpr const char* kName = "gpurand CPU emulation";
  static constexpr int kMaxThreadsPerBlock = 1024;
  static constexpr std::uint32_t kMaxBlocks = 2147483647u;

  EmulatedPlatform() = default;
  EmulatedPlatform(const EmulatedPlatform&) = delete;
  EmulatedPlatform& operator=(const EmulatedPlatform&) = delete;
  ~EmulatedPlatform() override;

  Status deviceCount(int& count) override;
  Status deviceProperties(int index, DeviceProperties& properties) override;
  Status allocate(std::size_t bytes, double*& deviceBuffer) override;
  Status launch(const Kernel& kernel, LaunchShape shape, double* deviceBuffer) override;
  Status copyToHost(double* hostBuffer, const double* deviceBuffer, std::size_t bytes) override;
  Status release(double* deviceBuffer) noexcept override;

 private:
  // Device memory is host memory; the sizes let the device refuse what a GPU would.
  std::unordered_map<const double*, std::size_t> allocationBytes_;
};

}  // namespace gpu
