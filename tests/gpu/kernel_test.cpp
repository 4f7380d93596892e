// SPDX-License-Identifier: MIT
// The kernel's per-thread code on a real GPU, with the cycle counter fixed so that the
// values are known: they must equal, bit for bit, what the same code gives on the host with
// the emulated device's XORWOW. Skipped where the runtime reports no device.
#include <cuda_runtime.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/gpu/fixed_counter_kernel.hpp"
#include "tests/support/fixed_counter_threads.hpp"
#include "tests/support/xorwow_reference.hpp"

namespace {

#define ASSERT_CUDA(call)                                         \
  do {                                                            \
    const cudaError_t result = (call);                            \
    ASSERT_EQ(result, cudaSuccess) << cudaGetErrorString(result); \
  } while (false)

class GpuKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    int count = 0;
    const cudaError_t error = cudaGetDeviceCount(&count);
    if (error != cudaSuccess) GTEST_SKIP() << "no CUDA device: " << cudaGetErrorString(error);
    if (count == 0) GTEST_SKIP() << "no CUDA device";
  }
};

TEST_F(GpuKernel, FixedCounterValuesEqualTheEmulatedDevicesBitForBit) {
  constexpr std::uint32_t kBlocks = 3;
  constexpr std::uint32_t kThreads = 1024;
  constexpr std::size_t kGuard = 64;
  constexpr double kUntouched = -42.0;
  const std::size_t elements = kGuard + kThreads + kGuard;
  double* device = nullptr;
  ASSERT_CUDA(cudaMalloc(&device, elements * sizeof(double)));

  for (const std::int32_t counter : {0, 5, -1, INT32_MIN, INT32_MAX - 100, 123456789}) {
    std::vector<double> expected(elements, kUntouched);
    for (std::uint32_t block = 0; block < kBlocks; ++block) {
      for (std::uint32_t thread = 0; thread < kThreads; ++thread) {
        tests::runEmulatedThreadWithCounter(expected.data() + kGuard, {block, kThreads, thread},
                                            counter);
      }
    }

    std::vector<double> got(elements, kUntouched);
    ASSERT_CUDA(tests::setFixedCounter(counter));
    ASSERT_CUDA(cudaMemcpy(device, got.data(), elements * sizeof(double), cudaMemcpyHostToDevice));
    ASSERT_CUDA(tests::launchFixedCounterThreads(device + kGuard, kBlocks, kThreads));
    ASSERT_CUDA(cudaMemcpy(got.data(), device, elements * sizeof(double), cudaMemcpyDeviceToHost));

    for (std::size_t i = 0; i < elements; ++i) {
      ASSERT_EQ(tests::bitsOf(got[i]), tests::bitsOf(expected[i]))
          << "counter " << counter << ", position " << i;
    }
  }
  ASSERT_CUDA(cudaFree(device));
}

}  // namespace
