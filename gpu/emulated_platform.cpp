// SPDX-License-Identifier: MIT
#include "gpu/emulated_platform.hpp"

#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <cstring>

namespace gpu {
namespace {

// The CUDA runtime's own texts for the failures this device can meet.
constexpr const char* kInvalidDevice = "invalid device ordinal";
constexpr const char* kInvalidValue = "invalid argument";
constexpr const char* kOutOfMemory = "out of memory";
constexpr const char* kInvalidConfiguration = "invalid configuration argument";
constexpr const char* kIllegalAddress = "an illegal memory access was encountered";

// The processors online, as std::thread::hardware_concurrency counts them on glibc, without
// linking the C++ library's threads and their start-up into every run.
int hardwareThreads() {
  const int count = get_nprocs();
  return count < 1 ? 1 : count;
}

}  // namespace

EmulatedPlatform::~EmulatedPlatform() {
  for (const auto& [buffer, bytes] : allocationBytes_) munmap(const_cast<double*>(buffer), bytes);
}

Status EmulatedPlatform::deviceCount(int& count) {
  count = 1;
  return Status::success();
}

Status EmulatedPlatform::deviceProperties(int index, DeviceProperties& properties) {
  if (index != 0) return Status::failure(kInvalidDevice);
  properties = DeviceProperties{kName, 3, 0, hardwareThreads(), kMaxThreadsPerBlock};
  return Status::success();
}

Status EmulatedPlatform::allocate(std::size_t bytes, double*& deviceBuffer) {
  if (bytes == 0) {  // as cudaMalloc answers it
    deviceBuffer = nullptr;
    return Status::success();
  }
  // Mapped, not allocated: pages that the kernel never writes cost nothing, so a buffer
  // for a launch that the device then refuses costs no more than its address space.
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return Status::failure(kOutOfMemory);
  auto* buffer = static_cast<double*>(memory);
  // Where the host has no memory left for the record, the mapping goes too, and the host's
  // failure travels on.
  try {
    allocationBytes_.emplace(buffer, bytes);
  } catch (...) {
    munmap(memory, bytes);
    throw;
  }
  deviceBuffer = buffer;
  return Status::success();
}

Status EmulatedPlatform::launch(const Kernel& kernel, LaunchShape shape, double* deviceBuffer) {
  if (shape.threadsPerBlock == 0 || shape.threadsPerBlock > kMaxThreadsPerBlock ||
      shape.blocks == 0 || shape.blocks > kMaxBlocks) {
    return Status::failure(kInvalidConfiguration);
  }
  // A GPU would fault on the first store outside the buffer; here nothing is stored at all.
  const auto allocation = allocationBytes_.find(deviceBuffer);
  if (allocation == allocationBytes_.end() ||
      !kernel.runGridOnHost(deviceBuffer, allocation->second / sizeof(double), shape)) {
    return Status::failure(kIllegalAddress);
  }
  return Status::success();
}

Status EmulatedPlatform::copyToHost(double* hostBuffer, const double* deviceBuffer,
                                    std::size_t bytes) {
  const auto allocation = allocationBytes_.find(deviceBuffer);
  if (allocation == allocationBytes_.end() || allocation->second < bytes) {
    return Status::failure(kInvalidValue);
  }
  std::memcpy(hostBuffer, deviceBuffer, bytes);
  return Status::success();
}

Status EmulatedPlatform::release(double* deviceBuffer) noexcept {
  if (deviceBuffer == nullptr) return Status::success();
  const auto allocation = allocationBytes_.find(deviceBuffer);
  if (allocation == allocationBytes_.end()) return Status::failure(kInvalidValue);
  munmap(deviceBuffer, allocation->second);
  allocationBytes_.erase(allocation);
  return Status::success();
}

}  // namespace gpu
