// SPDX-License-Identifier: MIT
#include "generation/cuda_rand_thread.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/expected_uniform.hpp"
#include "tests/support/fixed_counter_threads.hpp"

namespace {

using generation::globalThreadIndex;
using generation::seedFrom;
using tests::expectedUniform;

// Both terms are widened to 64 bits with their sign before they are added, so a negative counter
// fills the upper half of the seed, and INT32_MAX + 1 gives 0x80000000 without overflowing. For -5
// and 3 the sum is -2, whose pattern is 0xfffffffffffffffe.
TEST(SeedFrom, SignExtendsBothTerms) {
  struct Case {
    std::int32_t counter;
    std::int32_t index;
    std::uint64_t seed;
  };
  const Case cases[] = {
      {5, 3, 8},
      {-1, 1, 0},
      {INT32_MIN, 0, 0xffffffff80000000ull},
      {INT32_MAX, 1, 0x0000000080000000ull},
      {-1, 0, 0xffffffffffffffffull},
      {-5, 3, 0xfffffffffffffffeull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seedFrom(c.counter, c.index), c.seed) << c.counter << " + " << c.index;
  }
}

// The index is blockIndex * blockSize + threadIndex, kept to its low 32 bits and read as signed.
// 2097152 * 1024 is 2^31, which reads as INT32_MIN; 4194304 * 1024 is 2^32, which drops out and
// leaves the thread index 5.
TEST(GlobalThreadIndex, WrapsModuloTwoToTheThirtyTwo) {
  struct Case {
    generation::ThreadPosition position;
    std::int32_t index;
  };
  const Case cases[] = {
      {{0, 4, 3}, 3},
      {{1, 4, 0}, 4},
      {{1, 3, 2}, 5},
      {{2097152, 1024, 0}, INT32_MIN},
      {{4194304, 1024, 5}, 5},
      {{1431655765, 3, 0}, -1},
      {{2147483647, 1024, 1023}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(globalThreadIndex(c.position), c.index)
        << c.position.blockIndex << " * " << c.position.blockSize << " + "
        << c.position.threadIndex;
  }
}

class CudaRandThread : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kBlockSize = 5;
  static constexpr std::size_t kGuard = 3;

  // Runs the given threads of one block over a buffer with guard elements on both sides.
  std::vector<double> run(std::uint32_t blockIndex, std::int32_t counter) {
    // Positions 0 to 2 and 8 to 10 are the guards and element 0 lies at position 3, so a store
    // just outside the buffer lands in memory that the test owns and can inspect.
    std::vector<double> memory(kGuard + kBlockSize + kGuard, kUntouched);
    for (std::uint32_t thread = 0; thread < kBlockSize; ++thread) {
      tests::runEmulatedThreadWithCounter(memory.data() + kGuard, {blockIndex, kBlockSize, thread},
                                          counter);
    }
    return memory;
  }
  // Lies outside the range (0, 1] of the uniform doubles, so a position that still holds it was
  // not stored to.
  static constexpr double kUntouched = -42.0;
};

TEST_F(CudaRandThread, ThreadTOfTheFirstBlockWritesElementTAndNothingElse) {
  // Negative, so that the seeds depend on the sign extension: element 0 has the seed
  // 0xffffffff80000007.
  const std::int32_t counter = INT32_MIN + 7;
  const std::vector<double> memory = run(0, counter);
  for (std::size_t i = 0; i < memory.size(); ++i) {
    const bool element = i >= kGuard && i < kGuard + kBlockSize;
    const double expected =
        element ? expectedUniform(counter, static_cast<std::int32_t>(i - kGuard)) : kUntouched;
    EXPECT_EQ(memory[i], expected) << "position " << i;
  }
}

TEST_F(CudaRandThread, ThreadsOfLaterBlocksStoreNothing) {
  // Block 429496729 has indices from 2147483645 across INT32_MAX into the negative ones. Block
  // 4294967295 has -5 to -1, the last three of which would fall on the front guard if they were
  // stored.
  for (const std::uint32_t block : {1u, 2u, 429496729u, 4294967295u}) {
    const std::vector<double> memory = run(block, 0);
    for (double value : memory) EXPECT_EQ(value, kUntouched) << "block " << block;
  }
}

TEST_F(CudaRandThread, ABlockWhoseIndicesWrapRoundSharesElementsWithTheFirst) {
  // 858993459 * 5 = 2^32 - 1: its threads 1 to 4 have indices 0 to 3.
  const std::vector<double> memory = run(858993459u, 99);
  EXPECT_EQ(memory[kGuard - 1], kUntouched);
  for (std::int32_t index = 0; index < 4; ++index) {
    EXPECT_EQ(memory[kGuard + index], expectedUniform(99, index)) << "index " << index;
  }
  EXPECT_EQ(memory[kGuard + 4], kUntouched);
}

TEST_F(CudaRandThread, TheEmulatedGridRunsBlockZeroAloneWhateverTheBlockCount) {
  for (const std::uint32_t blocks : {1u, 3u, 858993460u, 2147483647u}) {
    std::vector<double> memory(kGuard + kBlockSize + kGuard, kUntouched);
    ASSERT_TRUE(tests::runEmulatedGridWithCounter(memory.data() + kGuard, kBlockSize,
                                                  {blocks, kBlockSize}, 77));
    EXPECT_EQ(memory, run(0, 77)) << blocks << " blocks";
  }
}

TEST_F(CudaRandThread, TheEmulatedGridStoresNothingIntoABufferTooSmallForItsElements) {
  std::vector<double> memory(kGuard + kBlockSize + kGuard, kUntouched);
  // One element short of the block's five: the call must refuse as a whole, without storing the
  // four that would fit.
  EXPECT_FALSE(tests::runEmulatedGridWithCounter(memory.data() + kGuard, kBlockSize - 1,
                                                 {1, kBlockSize}, 0));
  for (double value : memory) EXPECT_EQ(value, kUntouched);
}

TEST_F(CudaRandThread, EqualSeedsStoreEqualValues) {
  // Counter 10 at index 2 and counter 11 at index 1 both seed 12.
  const std::vector<double> first = run(0, 10);
  const std::vector<double> second = run(0, 11);
  EXPECT_EQ(first[kGuard + 2], second[kGuard + 1]);
  // Index 2 has the seed 12 in the first run and 13 in the second, which rules out a value that
  // ignores the counter.
  EXPECT_NE(first[kGuard + 2], second[kGuard + 2]);
}

}  // namespace
