// SPDX-License-Identifier: MIT
#include "gpu/emulated_platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "generation/cuda_rand_kernel.hpp"

namespace {

// A kernel whose every thread stores its block and thread index at its global index, with
// as many leading blocks sufficing as the test sets.
void storePosition(double* buffer, gpu::ThreadPosition position) {
  buffer[position.blockIndex * position.blockSize + position.threadIndex] =
      position.blockIndex * 1000.0 + position.threadIndex;
}
std::size_t elementsOfTheGrid(gpu::LaunchShape shape) {
  return std::size_t{shape.blocks} * shape.threadsPerBlock;
}
gpu::Kernel positionKernel(std::uint32_t blocksThatSuffice) {
  return {nullptr, &storePosition, blocksThatSuffice, &elementsOfTheGrid};
}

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
  EXPECT_STREQ(second.errorText, "invalid device ordinal");
}

TEST(EmulatedPlatform, RunsTheLeadingBlocksThatSufficeAndNoMore) {
  struct Case {
    gpu::LaunchShape shape;
    std::uint32_t blocksThatSuffice;
    std::uint32_t blocksRun;
  };
  const Case cases[] = {{{3, 2}, 5, 3}, {{3, 2}, 3, 3}, {{3, 2}, 1, 1}, {{4, 1}, 2, 2}};
  for (const Case& c : cases) {
    gpu::EmulatedPlatform platform;
    const std::size_t count = elementsOfTheGrid(c.shape);
    double* buffer = nullptr;
    ASSERT_TRUE(platform.allocate(count * sizeof(double), buffer).ok);
    ASSERT_TRUE(platform.launch(positionKernel(c.blocksThatSuffice), c.shape, buffer).ok);
    std::vector<double> host(count);
    ASSERT_TRUE(platform.copyToHost(host.data(), buffer, count * sizeof(double)).ok);

    for (std::uint32_t block = 0; block < c.shape.blocks; ++block) {
      for (std::uint32_t thread = 0; thread < c.shape.threadsPerBlock; ++thread) {
        const double expected = block < c.blocksRun ? block * 1000.0 + thread : 0.0;
        EXPECT_EQ(host[block * c.shape.threadsPerBlock + thread], expected)
            << "block " << block << " thread " << thread << " of " << c.shape.blocks;
      }
    }
    EXPECT_TRUE(platform.release(buffer).ok);
  }
}

TEST(EmulatedPlatform, RefusesWhatADeviceRefuses) {
  gpu::EmulatedPlatform platform;
  const gpu::Kernel kernel = positionKernel(1);
  double* buffer = nullptr;
  ASSERT_TRUE(platform.allocate(1024 * sizeof(double), buffer).ok);

  const std::pair<gpu::LaunchShape, const char*> refused[] = {
      {{1, 1025}, "invalid configuration argument"},
      {{1, 0}, "invalid configuration argument"},
      {{0, 1}, "invalid configuration argument"},
      {{2147483648u, 1}, "invalid configuration argument"},
      // The kernel would store 2048 elements into a buffer of 1024.
      {{2, 1024}, "an illegal memory access was encountered"},
  };
  for (const auto& [shape, text] : refused) {
    const gpu::Status status = platform.launch(kernel, shape, buffer);
    EXPECT_FALSE(status.ok) << shape.blocks << " x " << shape.threadsPerBlock;
    EXPECT_STREQ(status.errorText, text);
  }
  double unallocated[4];
  EXPECT_STREQ(platform.launch(kernel, {1, 4}, unallocated).errorText,
               "an illegal memory access was encountered");

  std::vector<double> host(1025);
  EXPECT_STREQ(platform.copyToHost(host.data(), buffer, 1025 * sizeof(double)).errorText,
               "invalid argument");
  EXPECT_TRUE(platform.release(buffer).ok);
  EXPECT_STREQ(platform.release(buffer).errorText, "invalid argument");
}

TEST(EmulatedPlatform, FillsEveryElementOfCudaRandWithACurandUniformDouble) {
  gpu::EmulatedPlatform platform;
  for (const gpu::LaunchShape shape :
       {gpu::LaunchShape{1, 1024}, gpu::LaunchShape{2147483647u, 1024},
        gpu::LaunchShape{1431655765u, 3}}) {
    const std::size_t count = shape.threadsPerBlock;
    double* buffer = nullptr;
    ASSERT_TRUE(platform.allocate(count * sizeof(double), buffer).ok);
    ASSERT_TRUE(platform.launch(generation::cudaRandKernel(), shape, buffer).ok);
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
