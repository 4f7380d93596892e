#include "gpu/emulated_platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(EmulatedPlatform, IsOneDeviceOfComputeCapabilityThreeZero) {
  gpu::EmulatedPlatform platform;
  int count = 0;
  ASSERT_TRUE(platform.deviceCount(count).ok);
  EXPECT_EQ(count, 1);

  gpu::DeviceProperties properties;
  ASSERT_TRUE(platform.deviceProperties(0, properties).ok);
  EXPECT_EQ(properties.name, "gpurand CPU emulation");
  EXPECT_EQ(properties.major, 3);
  EXPECT_EQ(properties.minor, 0);
  EXPECT_EQ(properties.multiProcessorCount,
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  EXPECT_EQ(properties.maxThreadsPerBlock, 1024);

  const gpu::Status second = platform.deviceProperties(1, properties);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.errorText, "invalid device ordinal");
}

TEST(EmulatedPlatform, RefusesWhatADeviceRefuses) {
  gpu::EmulatedPlatform platform;
  double* buffer = nullptr;
  ASSERT_TRUE(platform.allocate(1024 * sizeof(double), buffer).ok);

  const std::pair<gpu::LaunchShape, const char*> refused[] = {
      {{1, 1025}, "invalid configuration argument"},
      {{1, 0}, "invalid configuration argument"},
      {{0, 1}, "invalid configuration argument"},
      {{2147483648u, 1}, "invalid configuration argument"},
  };
  for (const auto& [shape, text] : refused) {
    const gpu::Status status = platform.launchCudaRand(shape, buffer);
    EXPECT_FALSE(status.ok) << shape.blocks << " x " << shape.threadsPerBlock;
    EXPECT_EQ(status.errorText, text);
  }

  double* small = nullptr;
  ASSERT_TRUE(platform.allocate(3 * sizeof(double), small).ok);
  EXPECT_EQ(platform.launchCudaRand({1, 4}, small).errorText,
            "an illegal memory access was encountered");

  std::vector<double> host(1025);
  EXPECT_EQ(platform.copyToHost(host.data(), buffer, 1025 * sizeof(double)).errorText,
            "invalid argument");
  EXPECT_TRUE(platform.release(buffer).ok);
  EXPECT_EQ(platform.release(buffer).errorText, "invalid argument");
  EXPECT_TRUE(platform.release(small).ok);
}

TEST(EmulatedPlatform, FillsEveryElementWithACurandUniformDouble) {
  gpu::EmulatedPlatform platform;
  for (const gpu::LaunchShape shape :
       {gpu::LaunchShape{1, 1024}, gpu::LaunchShape{2147483647u, 1024},
        gpu::LaunchShape{1431655765u, 3}}) {
    const std::size_t count = shape.threadsPerBlock;
    double* buffer = nullptr;
    ASSERT_TRUE(platform.allocate(count * sizeof(double), buffer).ok);
    ASSERT_TRUE(platform.launchCudaRand(shape, buffer).ok);
    std::vector<double> host(count, -1.0);
    ASSERT_TRUE(platform.copyToHost(host.data(), buffer, count * sizeof(double)).ok);
    ASSERT_TRUE(platform.release(buffer).ok);

    for (const double value : host) {
      ASSERT_GT(value, 0.0);
      ASSERT_LE(value, 1.0);
    }
    // Each thread reads the counter afresh, so the seeds, and with them the values, differ.
    std::sort(host.begin(), host.end());
    EXPECT_GT(std::unique(host.begin(), host.end()) - host.begin(),
              static_cast<std::ptrdiff_t>(count * 9 / 10));
  }
}

}  // namespace
