// SPDX-License-Identifier: MIT
#include "generation/run.hpp"

#include <new>

#include "generation/cuda_rand.hpp"

namespace generation {
namespace {

class DeviceBuffer {
 public:
  explicit DeviceBuffer(gpu::Platform& platform) : platform_(platform) {}
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;
  // A failed release cannot spoil values already copied back, so it is not reported.
  ~DeviceBuffer() {
    if (address_ != nullptr) platform_.release(address_);
  }

  gpu::Status allocate(std::size_t bytes) {
    double* address = nullptr;
    const gpu::Status status = platform_.allocate(bytes, address);
    if (status.ok) address_ = address;
    return status;
  }
  double* address() const { return address_; }

 private:
  gpu::Platform& platform_;
  double* address_ = nullptr;
};

}  // namespace

std::optional<Failure> generateValues(gpu::Platform& platform, std::int32_t blockCount,
                                      std::int32_t threadCount, std::unique_ptr<double[]>& values) {
  const auto count = static_cast<std::size_t>(threadCount);
  const std::size_t bytes = count * sizeof(double);

  DeviceBuffer device(platform);
  if (const gpu::Status status = device.allocate(bytes); !status.ok) {
    return Failure{Step::DeviceAllocation, status.errorText};
  }
  const gpu::LaunchShape shape{static_cast<std::uint32_t>(blockCount),
                               static_cast<std::uint32_t>(threadCount)};
  if (const gpu::Status status = platform.launch(cudaRandKernel(), shape, device.address());
      !status.ok) {
    return Failure{Step::Launch, status.errorText};
  }
  // Only once the device has taken the launch: a thread count that no device accepts asks
  // for up to 16 GiB here.
  std::unique_ptr<double[]> host(new (std::nothrow) double[count]);
  if (!host) return Failure{Step::HostAllocation, "out of memory"};
  if (const gpu::Status status = platform.copyToHost(host.get(), device.address(), bytes);
      !status.ok) {
    return Failure{Step::CopyBack, status.errorText};
  }
  values = std::move(host);
  return std::nullopt;
}

void printValues(std::FILE* out, const double* values, std::size_t count) {
  // A write that failed would otherwise leave a hole: the buffer it held is gone, and the
  // values after it would still be written.
  for (std::size_t i = 0; i < count && !std::ferror(out); ++i) {
    std::fprintf(out, i + 1 < count ? "%f\n" : "%f", values[i]);
  }
}

std::optional<Failure> runGeneration(gpu::Platform& platform, std::int32_t blockCount,
                                     std::int32_t threadCount, std::FILE* out) {
  std::unique_ptr<double[]> values;
  if (auto failure = generateValues(platform, blockCount, threadCount, values)) return failure;
  printValues(out, values.get(), static_cast<std::size_t>(threadCount));
  return std::nullopt;
}

}  // namespace generation
