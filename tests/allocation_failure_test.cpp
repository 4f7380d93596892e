// SPDX-License-Identifier: MIT
// Every outcome of the program with one allocation failing, or every one from it on, for each
// allocation that the outcome makes: the program ends in order, never by a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/build_facts.hpp"
#include "tests/support/expected_messages.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_folder.hpp"
#include "tests/support/without_digits.hpp"

namespace {

namespace expected = tests::expected;
using tests::withoutDigits;

struct Outcome {
  const char* name;
  std::vector<std::string> arguments;
  int status;  // with no allocation failing
  bool runsOnTheDevice = false;
  bool allocatesForValues = false;  // the host's buffer for the values copied back
};

// A device step where the runtime's own allocation fails: the step, in the runtime's words.
bool isDeviceStepOutOfMemory(const std::string& line) {
  const std::string steps[] = {
      expected::kDeviceOutOfMemory,
      "gpurand: ошибка CUDA при запуске ядра: out of memory\n",
      "gpurand: ошибка CUDA при копировании результатов с устройства: out of memory\n",
  };
  return std::find(std::begin(steps), std::end(steps), line) != std::end(steps);
}

// A build of the program; on the stand-in runtime the count starts at main, for what comes
// before it is the runtime's own start-up (NVIDIA's does not survive a failed allocation).
struct Build {
  const char* name;
  tests::Program program;
  bool countFromMain;
};

struct Case {
  Build build;
  Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.build.name << "." << c.outcome.name; }

std::vector<Case> cases() {
  const Outcome outcomes[] = {
      {"Numbers", {"-b", "2", "-t", "4"}, 0, true, true},
      {"LargestGrid", {"-b", "2147483647", "-t", "1024"}, 0, true, true},
      {"Report", {"-i"}, 0},
      {"Manual", {"-h"}, 0},
      {"Version", {"-v"}, 0},
      {"Usage", {}, 0},
      {"MissingArguments", {"word"}, 0},
      // Long enough that its escaped form is allocated, with an escape of each kind.
      {"RejectedValue", {"-b", "\x1b[31m \xe2\x80\xae \xff " + std::string(100, '7')}, 2},
      {"RefusedLaunch", {"-b", "1", "-t", "1025"}, 1, true},
  };
  std::vector<Build> builds;
  // The CUDA runtime's start-up, before main, crashes where its first allocations fail: the
  // program of the CUDA flavour is tested on the stand-in runtime instead.
  if (!tests::build::kCudaRuntimeBuiltIn) builds.push_back({"Emulated", tests::gpurand(), false});
  const std::string standIn = tests::build::kProgramOnStandInRuntime;
  if (!standIn.empty()) {
    builds.push_back(
        {"OnAStandInDevice", {standIn, {"GPURAND_STAND_IN=device 7.0 80 1024 Stand-in"}}, true});
    builds.push_back({"OnAStandInRuntimeWithoutADevice", {standIn, {}}, true});
  }
  std::vector<Case> all;
  for (const Build& build : builds) {
    for (const Outcome& outcome : outcomes) all.push_back({build, outcome});
  }
  return all;
}

class AllocationFailure : public ::testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(Outcomes, AllocationFailure, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           return std::string(info.param.build.name) + "_" +
                                  info.param.outcome.name;
                         });

TEST_P(AllocationFailure, EndsWithItsStatusOrAMessageAndStatusOne) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's allocator must come first, before any preloaded one";
#endif
  if (tests::startsThroughEmulator()) {
    GTEST_SKIP() << "a library preloaded into the emulator would fail the emulator's allocations";
  }
  const Case& c = GetParam();
  const tests::ScratchFolder scratch;
  const auto runWith = [&](std::vector<std::string> settings) {
    tests::Program program = c.build.program;
    program.environment.push_back(std::string("LD_PRELOAD=") + tests::build::kFailingAllocations);
    if (c.build.countFromMain)
      program.environment.push_back("GPURAND_COUNT_ALLOCATIONS_FROM_MAIN=1");
    program.environment.insert(program.environment.end(), settings.begin(), settings.end());
    return tests::run(program, c.outcome.arguments);
  };

  const std::string countFile = scratch.file("count");
  const tests::ProgramResult normal = runWith({"GPURAND_COUNT_ALLOCATIONS=" + countFile});
  ASSERT_EQ(normal.exitStatus, c.outcome.status) << normal.err;
  const int allocations = std::stoi(tests::readFile(countFile));
  ASSERT_GT(allocations, 0);

  for (int nth = 1; nth <= allocations + 2; ++nth) {
    for (const char* onwards : {"", "-"}) {
      const std::string failing = std::to_string(nth) + onwards;
      const tests::ProgramResult result = runWith({"GPURAND_FAIL_ALLOCATION=" + failing});
      const std::string shown = "allocation " + failing + " of " + std::to_string(allocations);
      ASSERT_TRUE(result.exitStatus == c.outcome.status || result.exitStatus == 1)
          << shown << ": status " << result.exitStatus << "\n"
          << result.err;
      // Nothing but the outcome's own messages and those of memory running out, each exact
      // and on a line of its own.
      const std::vector<std::string> messages = tests::lines(result.err);
      for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        const std::string line = messages[i] + "\n";
        const bool known =
            line == expected::kOutOfMemory ||
            (c.outcome.runsOnTheDevice && isDeviceStepOutOfMemory(line)) ||
            (c.outcome.allocatesForValues && line == expected::kHostAllocationFailed) ||
            normal.err.find(line) != std::string::npos;
        EXPECT_TRUE(known) << shown << ": " << result.err;
      }
      EXPECT_EQ(messages.back(), "") << shown << ": " << result.err;
      if (result.exitStatus != c.outcome.status) {
        EXPECT_NE(result.err, "") << shown;
      } else if (result.err == normal.err) {
        // Where the program says nothing of a failure, its output is the usual one.
        EXPECT_EQ(withoutDigits(result.out), withoutDigits(normal.out)) << shown;
      }
    }
  }
}

// Where the runtime itself runs out of memory in a device query, the program ends as where
// one of its own allocations fails: the emulated device does not stand in.
struct RuntimeOutOfMemory {
  const char* name;
  const char* answer;  // cudaErrorMemoryAllocation is 2
  std::vector<std::string> arguments;
};

void PrintTo(const RuntimeOutOfMemory& c, std::ostream* out) { *out << c.name; }

// Only a build with the CUDA runtime has the stand-in runtime to answer so.
std::vector<RuntimeOutOfMemory> runtimeOutOfMemoryCases() {
  if (std::string(tests::build::kProgramOnStandInRuntime).empty()) return {};
  return {
      {"CountForNumbers", "answer cudaGetDeviceCount 1 2", {"-b", "2", "-t", "4"}},
      {"CountForTheReport", "answer cudaGetDeviceCount 1 2", {"-i"}},
      {"PropertiesOfTheSecondDevice", "answer cudaGetDeviceProperties 2 2", {"-i"}},
  };
}

class RuntimeOutOfMemoryInAQuery : public ::testing::TestWithParam<RuntimeOutOfMemory> {};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RuntimeOutOfMemoryInAQuery);
INSTANTIATE_TEST_SUITE_P(Queries, RuntimeOutOfMemoryInAQuery,
                         ::testing::ValuesIn(runtimeOutOfMemoryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RuntimeOutOfMemoryInAQuery, EndsWithTheMessageAndStatusOne) {
  const RuntimeOutOfMemory& c = GetParam();
  const tests::Program program{tests::build::kProgramOnStandInRuntime,
                               {std::string("GPURAND_STAND_IN=device 7.0 80 1024 Stand-in\n"
                                            "device 6.1 6 1024 Stand-in\n") +
                                c.answer}};
  const tests::ProgramResult result = tests::run(program, c.arguments);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, expected::kOutOfMemory);
  EXPECT_EQ(result.out, "");
}

}  // namespace
