// SPDX-License-Identifier: MIT
#include "generation/run.hpp"

#include <gtest/gtest.h>

#include <clocale>

#include "generation/cuda_rand.hpp"
#include "tests/support/fake_platform.hpp"
#include "tests/support/memory_stream.hpp"

namespace {

using generation::Step;

// Runs the generation on a fake platform with preset kernel values and a stream in memory, then
// checks the text, the launch and the buffers still alive. The failure test sets an error on one
// platform call at a time and expects its step and text back, with nothing printed.
TEST(GenerationRun, PrintsTheValuesOfTheFirstBlockOneALineWithoutAFinalLineFeed) {
  std::setlocale(LC_ALL, "C");
  tests::FakePlatform platform;
  // The last two values lie within half a unit of the sixth decimal, so they must round to
  // 0.000000 and 1.000000.
  platform.kernelValues = {0.25, 1.0, 0.0000004, 0.9999996};
  tests::MemoryStream out;

  EXPECT_FALSE(generation::runGeneration(platform, 3, 4, out.file()));
  EXPECT_EQ(out.text(), "0.250000\n1.000000\n0.000000\n1.000000");
  ASSERT_TRUE(platform.launched);
  EXPECT_EQ(platform.launched->blocks, 3u);
  EXPECT_EQ(platform.launched->threadsPerBlock, 4u);
  ASSERT_TRUE(platform.launchedKernel);
  EXPECT_EQ(platform.launchedKernel->runGridOnHost, generation::cudaRandKernel().runGridOnHost);
  // The buffer holds one value per thread of a single block: 4 doubles, not the 12 of all three
  // blocks.
  EXPECT_EQ(platform.allocatedBytes, 4 * sizeof(double));
  EXPECT_EQ(platform.liveBuffers, 0);
}

TEST(GenerationRun, OneThreadPrintsOneValueAndNoLineFeed) {
  std::setlocale(LC_ALL, "C");
  tests::FakePlatform platform;
  platform.kernelValues = {0.5};
  tests::MemoryStream out;
  EXPECT_FALSE(generation::runGeneration(platform, 7, 1, out.file()));
  EXPECT_EQ(out.text(), "0.500000");
}

TEST(GenerationRun, AFailingStepPrintsNothingAndReleasesEverything) {
  struct Case {
    // A pointer to member lets one loop set a different error field in each case.
    std::optional<std::string> tests::FakePlatform::*error;
    Step step;
  };
  const Case cases[] = {
      {&tests::FakePlatform::allocateError, Step::DeviceAllocation},
      {&tests::FakePlatform::launchError, Step::Launch},
      {&tests::FakePlatform::copyError, Step::CopyBack},
  };
  for (const Case& c : cases) {
    tests::FakePlatform platform;
    platform.kernelValues = {0.5, 0.5};
    platform.*c.error = "the runtime's own words";
    tests::MemoryStream out;

    const auto failure = generation::runGeneration(platform, 1, 2, out.file());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, c.step);
    EXPECT_STREQ(failure->errorText, "the runtime's own words");
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(platform.liveBuffers, 0);
  }
}

}  // namespace
