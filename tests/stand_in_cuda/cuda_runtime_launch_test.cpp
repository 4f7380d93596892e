// SPDX-License-Identifier: MIT
// The CUDA runtime platform and the generation run on the stand-in runtime, in process.
#include <cuda_runtime_api.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "generation/cuda_rand.hpp"
#include "generation/run.hpp"
#include "gpu/cuda_runtime_platform.hpp"
#include "gpu/platform.hpp"
#include "tests/stand_in_cuda/stand_in.hpp"
#include "tests/support/expected_uniform.hpp"
#include "tests/support/xorwow_reference.hpp"

// What `<<<>>>` compiles to; the generated stub of the kernel takes it from there.
extern "C" unsigned __cudaPushCallConfiguration(dim3 grid, dim3 block, std::size_t sharedMemory,
                                                CUstream_st* stream);
// Declared outside the anonymous namespace so that it links to the kernel's host stub. This
// signature is what _Z8cudaRandPd in the journal encodes.
void cudaRand(double* buffer);

namespace {

using tests::bitsOf;
using tests::expectedUniform;

// The counter is fixed so that expectedUniform can work out the same values.
stand_in::Configuration oneDevice(std::int32_t counter) {
  stand_in::Configuration configuration;
  configuration.devices = {{"Stand-in GPU", 7, 0, 80, 1024}};
  configuration.counter = counter;
  return configuration;
}

// The journal's entries from `first` on.
std::vector<std::string> journalFrom(std::size_t first) {
  // Returns copies, so the result does not change when later calls add to the journal.
  const std::vector<std::string>& all = stand_in::journal();
  return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
}

// The allocation that a cudaMalloc entry returned, as the journal names it.
std::string allocatedBy(const std::string& entry) {
  // For "cudaMalloc(32) -> device#1+0 = 0" the arrow is at 14 and the result at 28, so the name
  // starts at 14 + 4 and has 28 - 14 - 4 = 10 characters: device#1+0.
  const std::size_t arrow = entry.find(" -> ");
  const std::size_t result = entry.rfind(" = 0");
  if (entry.rfind("cudaMalloc(", 0) != 0 || arrow == std::string::npos ||
      result == std::string::npos || result < arrow) {
    // An entry of another form gives this text, which then makes the comparisons in the test fail
    // instead of cutting the string at a bad position.
    return "(no allocation)";
  }
  return entry.substr(arrow + 4, result - arrow - 4);
}

TEST(CudaRuntimeLaunch, AllocatesLaunchesCopiesAndReleasesAsTheShapeSays) {
  struct Case {
    std::uint32_t blocks;
    std::uint32_t threads;
    std::int32_t counter;
  };
  // The block count must not affect the buffer's size. 1431655765 × 3 is 4294967295, the largest
  // 32-bit unsigned value, and 2147483647 × 1024 is far beyond it, yet the buffers expected are 24
  // and 8192 bytes.
  const Case cases[] = {
      {1, 1, 5},
      {2, 4, 0},
      {4, 2, -1},
      {3, 1024, INT32_MIN},
      {1, 1024, 123456789},
      {1431655765, 3, 7},
      {2147483647, 1024, INT32_MAX},
  };
  const auto platform = gpu::makeCudaRuntimePlatform();
  for (const Case& c : cases) {
    const std::string shown = std::to_string(c.blocks) + " x " + std::to_string(c.threads);
    stand_in::configure(oneDevice(c.counter));
    // Taken after configure and before the run, so that the slice holds just the calls of
    // generateValues.
    const std::size_t first = stand_in::journal().size();

    std::unique_ptr<double[]> values;
    const auto failure = generation::generateValues(*platform, static_cast<std::int32_t>(c.blocks),
                                                    static_cast<std::int32_t>(c.threads), values);
    ASSERT_FALSE(failure) << shown << ": " << failure->errorText;

    const std::vector<std::string> calls = journalFrom(first);
    // Stops the test here on a wrong count, as the four entries are read by index below.
    ASSERT_EQ(calls.size(), 4u) << shown << ::testing::PrintToString(calls);
    // The name comes from the first entry, and the launch, copy and release must then all show the
    // same one.
    const std::string device = allocatedBy(calls[0]);
    const std::string bytes = std::to_string(c.threads * sizeof(double));
    EXPECT_EQ(calls[0], "cudaMalloc(" + bytes + ") -> " + device + " = 0") << shown;
    EXPECT_EQ(calls[1], "cudaLaunchKernel(_Z8cudaRandPd, (" + std::to_string(c.blocks) +
                            ",1,1), (" + std::to_string(c.threads) + ",1,1), [" + device +
                            "], 0, default stream) = 0")
        << shown;
    EXPECT_EQ(calls[2], "cudaMemcpy(host, " + device + ", " + bytes + ", DeviceToHost) = 0")
        << shown;
    EXPECT_EQ(calls[3], "cudaFree(" + device + ") = 0") << shown;
    EXPECT_EQ(stand_in::liveAllocations(), 0u) << shown;

    for (std::uint32_t i = 0; i < c.threads; ++i) {
      // Element i depends on the counter and the thread index alone, whatever the number of
      // blocks. Comparing bits leaves no room for rounding.
      ASSERT_EQ(bitsOf(values[i]), bitsOf(expectedUniform(c.counter, static_cast<std::int32_t>(i))))
          << shown << ", element " << i;
    }
  }
}

TEST(CudaRuntimeLaunch, AStoreOutsideTheBufferIsCaughtAndNothingComesBack) {
  stand_in::configure(oneDevice(1));
  const auto platform = gpu::makeCudaRuntimePlatform();
  double* buffer = nullptr;
  ASSERT_TRUE(platform->allocate(4 * sizeof(double), buffer).ok);
  // Eight threads of block 0 own eight elements; the buffer has four.
  EXPECT_TRUE(platform->launch(generation::cudaRandKernel(), {1, 8}, buffer).ok);
  // A value known beforehand, so that a copy which fails but still writes would show.
  std::vector<double> host(4, 0.5);
  // The launch above reports success, and its error comes out at this later call, as with kernels
  // that run asynchronously.
  const gpu::Status copy = platform->copyToHost(host.data(), buffer, 4 * sizeof(double));
  EXPECT_STREQ(copy.errorText, "an illegal memory access was encountered");
  EXPECT_EQ(host, std::vector<double>(4, 0.5));
  EXPECT_TRUE(platform->release(buffer).ok);
}

TEST(CudaRuntimeLaunch, TheGeneratedStubLaunchesWithThePushedConfiguration) {
  stand_in::configure(oneDevice(42));
  double* buffer = nullptr;
  ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&buffer), 4 * sizeof(double)), cudaSuccess);
  // Read after cudaMalloc, so the allocation is not among the entries checked.
  const std::size_t first = stand_in::journal().size();
  // The stub pops this configuration, so the push must come right before its call. dim3(2) leaves
  // the other two dimensions at 1, hence (2,1,1) in the journal.
  ASSERT_EQ(__cudaPushCallConfiguration(dim3(2), dim3(4), 0, nullptr), 0u);
  cudaRand(buffer);

  std::vector<std::string> launchCalls;
  for (const std::string& entry : journalFrom(first)) {
    // Lookups of the kernel's handle are left out, so that three entries are expected whether or
    // not the stub makes one.
    if (entry.rfind("__cudaGetKernel", 0) != 0) launchCalls.push_back(entry);
  }
  EXPECT_EQ(launchCalls.size(), 3u) << ::testing::PrintToString(launchCalls);
  // at() throws if the entry is absent, where operator[] would read past the end after the failed
  // count above.
  EXPECT_EQ(launchCalls.at(0), "__cudaPushCallConfiguration((2,1,1), (4,1,1), 0) = 0");
  EXPECT_EQ(launchCalls.at(1), "__cudaPopCallConfiguration() = 0");
  EXPECT_EQ(
      launchCalls.at(2).rfind("cudaLaunchKernel(_Z8cudaRandPd, (2,1,1), (4,1,1), [device#", 0), 0u)
      << launchCalls.at(2);

  double host[4];
  ASSERT_EQ(cudaMemcpy(host, buffer, sizeof host, cudaMemcpyDeviceToHost), cudaSuccess);
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(bitsOf(host[i]), bitsOf(expectedUniform(42, i))) << i;
  }
  EXPECT_EQ(cudaFree(buffer), cudaSuccess);
  // The platform launches by this address, so it must be the very function called above.
  EXPECT_EQ(generation::cudaRandKernel().hostStub, reinterpret_cast<const void*>(&cudaRand));
}

}  // namespace
