// SPDX-License-Identifier: MIT
#include "gpu/emulated_platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "generation/cuda_rand.hpp"

namespace {

// A kernel whose grid stores every thread's block and thread index at its global index, and
// refuses a buffer that does not hold the whole grid; each call is kept.
struct GridRun {
  // Kept only to compare addresses; the buffer may have been released by the time an entry is
  // read.
  double* buffer;
  // The capacity the platform passes in, not one worked out from the shape.
  std::size_t bufferElements;
  gpu::LaunchShape shape;
};
// Shared by the tests in this process, so it is cleared before each launch whose calls are
// counted.
std::vector<GridRun> gridRuns;

std::size_t elementsOfTheGrid(gpu::LaunchShape shape) {
  // Widening the block count first makes the product a size_t, so a large grid does not wrap at 32
  // bits.
  return std::size_t{shape.blocks} * shape.threadsPerBlock;
}
bool storePositions(double* buffer, std::size_t bufferElements, gpu::LaunchShape shape) {
  // Recorded before the size check, so a run that refuses its buffer still counts as a call; the
  // refusal test relies on this.
  gridRuns.push_back({buffer, bufferElements, shape});
  if (bufferElements < elementsOfTheGrid(shape)) return false;
  for (std::uint32_t block = 0; block < shape.blocks; ++block) {
    for (std::uint32_t thread = 0; thread < shape.threadsPerBlock; ++thread) {
      // Block 2, thread 1 of a 3 x 2 grid stores 2001 at element 5, so a misplaced value shows
      // which thread wrote it.
      buffer[block * shape.threadsPerBlock + thread] = block * 1000.0 + thread;
    }
  }
  return true;
}
// Only the grid function is set, and the launches here run through it.
const gpu::Kernel kPositionKernel{nullptr, &storePositions};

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
  // hardware_concurrency may return 0 when the number is unknown, and the device must still report
  // at least one multiprocessor.
  EXPECT_EQ(properties.multiProcessorCount,
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  EXPECT_EQ(properties.maxThreadsPerBlock, 1024);

  const gpu::Status second = platform.deviceProperties(1, properties);
  EXPECT_FALSE(second.ok);
  EXPECT_STREQ(second.errorText, "invalid device ordinal");
}

TEST(EmulatedPlatform, RunsTheKernelsGridOnTheWholeAllocation) {
  // Blocks and threads differ in number, so swapping them would change the recorded shape.
  for (const gpu::LaunchShape shape : {gpu::LaunchShape{3, 2}, gpu::LaunchShape{4, 1}}) {
    gpu::EmulatedPlatform platform;
    const std::size_t count = elementsOfTheGrid(shape);
    double* buffer = nullptr;
    ASSERT_TRUE(platform.allocate(count * sizeof(double), buffer).ok);
    gridRuns.clear();
    ASSERT_TRUE(platform.launch(kPositionKernel, shape, buffer).ok);
    ASSERT_EQ(gridRuns.size(), 1u);
    EXPECT_EQ(gridRuns[0].buffer, buffer);
    // The platform has to turn bytes back into elements: 3 * 2 doubles are allocated as 48 bytes
    // and must arrive as 6.
    EXPECT_EQ(gridRuns[0].bufferElements, count);
    EXPECT_EQ(gridRuns[0].shape.blocks, shape.blocks);
    EXPECT_EQ(gridRuns[0].shape.threadsPerBlock, shape.threadsPerBlock);

    std::vector<double> host(count);
    ASSERT_TRUE(platform.copyToHost(host.data(), buffer, count * sizeof(double)).ok);
    for (std::uint32_t block = 0; block < shape.blocks; ++block) {
      for (std::uint32_t thread = 0; thread < shape.threadsPerBlock; ++thread) {
        EXPECT_EQ(host[block * shape.threadsPerBlock + thread], block * 1000.0 + thread)
            << "block " << block << " thread " << thread << " of " << shape.blocks;
      }
    }
    EXPECT_TRUE(platform.release(buffer).ok);
  }
}

TEST(EmulatedPlatform, RefusesWhatADeviceRefuses) {
  gpu::EmulatedPlatform platform;
  const gpu::Kernel& kernel = kPositionKernel;
  double* buffer = nullptr;
  // One allocation serves all the refusals and must outlive them, since it is released
  // successfully at the end.
  ASSERT_TRUE(platform.allocate(1024 * sizeof(double), buffer).ok);

  struct Refusal {
    gpu::LaunchShape shape;
    const char* text;
    bool gridRun;  // a refused configuration runs nothing; a store outside is the grid's to find
  };
  // The sizes sit just past the limits: 1025 threads against 1024, and 2147483648 blocks, one more
  // than the largest count launched successfully below.
  const Refusal refused[] = {
      {{1, 1025}, "invalid configuration argument", false},
      {{1, 0}, "invalid configuration argument", false},
      {{0, 1}, "invalid configuration argument", false},
      {{2147483648u, 1}, "invalid configuration argument", false},
      // The kernel would store 2048 elements into a buffer of 1024.
      {{2, 1024}, "an illegal memory access was encountered", true},
  };
  for (const Refusal& r : refused) {
    gridRuns.clear();
    const gpu::Status status = platform.launch(kernel, r.shape, buffer);
    EXPECT_FALSE(status.ok) << r.shape.blocks << " x " << r.shape.threadsPerBlock;
    EXPECT_STREQ(status.errorText, r.text);
    EXPECT_EQ(gridRuns.size(), r.gridRun ? 1u : 0u)
        << r.shape.blocks << " x " << r.shape.threadsPerBlock;
  }
  // Large enough for the four threads, but not obtained from the platform, so the launch fails on
  // where the memory came from and not on its size.
  double unallocated[4];
  EXPECT_STREQ(platform.launch(kernel, {1, 4}, unallocated).errorText,
               "an illegal memory access was encountered");

  // The host side has room for 1025 elements, which leaves the 1024-element device buffer as the
  // only reason to refuse the copy.
  std::vector<double> host(1025);
  EXPECT_STREQ(platform.copyToHost(host.data(), buffer, 1025 * sizeof(double)).errorText,
               "invalid argument");
  EXPECT_TRUE(platform.release(buffer).ok);
  // The first release ended the allocation, so the same pointer is now refused like an unknown
  // one.
  EXPECT_STREQ(platform.release(buffer).errorText, "invalid argument");
}

TEST(EmulatedPlatform, FillsEveryElementOfCudaRandWithACurandUniformDouble) {
  gpu::EmulatedPlatform platform;
  for (const gpu::LaunchShape shape :
       {gpu::LaunchShape{1, 1024}, gpu::LaunchShape{2147483647u, 1024},
        gpu::LaunchShape{1431655765u, 3}}) {
    // One block's worth is enough for any block count here, because threads outside the first
    // elements store nothing: 2147483647 blocks of 1024 still fill 1024 elements.
    const std::size_t count = shape.threadsPerBlock;
    double* buffer = nullptr;
    ASSERT_TRUE(platform.allocate(count * sizeof(double), buffer).ok);
    ASSERT_TRUE(platform.launch(generation::cudaRandKernel(), shape, buffer).ok);
    // The -1 fill lies outside the accepted range, so an element the copy missed fails the check
    // below.
    std::vector<double> host(count, -1.0);
    ASSERT_TRUE(platform.copyToHost(host.data(), buffer, count * sizeof(double)).ok);
    ASSERT_TRUE(platform.release(buffer).ok);

    for (const double value : host) {
      ASSERT_GT(value, 0.0);
      ASSERT_LE(value, 1.0);
    }
    // Each thread reads the counter afresh, so the seeds, and with them the values, differ.
    std::sort(host.begin(), host.end());
    // std::unique drops only adjacent duplicates, hence the sort. Some repeats are allowed, since
    // different counters and indices can add up to the same seed: 1024 values need more than 921
    // distinct ones, while 3 values need more than 2, so all must differ.
    EXPECT_GT(std::unique(host.begin(), host.end()) - host.begin(),
              static_cast<std::ptrdiff_t>(count * 9 / 10));
  }
}

}  // namespace
