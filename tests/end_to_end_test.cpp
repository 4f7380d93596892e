// SPDX-License-Identifier: MIT
// The built program as a user meets it: standard output, standard error, exit status.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/build_facts.hpp"
#include "tests/support/expected_messages.hpp"
#include "tests/support/outcomes.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_folder.hpp"
#include "tests/support/without_digits.hpp"

namespace {

namespace expected = tests::expected;
using expected::kLaunchRefused;
using tests::lines;
using tests::Locale;
using tests::runGpurandWithAddressSpace;
using tests::withoutDigits;

const std::string kWriteFailure = expected::writeFailure("No space left on device");

// A build of the program on a device, and what it prints where the device shows.
struct Serving {
  std::string name;
  tests::Program program;
  // What the device prints; where it is not known here, the rows that show it are left out.
  tests::DeviceTexts texts;
};

void PrintTo(const Serving& serving, std::ostream* out) { *out << serving.name; }

// Whether NVIDIA's driver library loads on this machine, which a build with the CUDA runtime
// built in needs to serve on a GPU.
bool nvidiaDriverLoads() {
  void* driver = dlopen("libcuda.so.1", RTLD_NOW | RTLD_LOCAL);
  if (driver == nullptr) return false;
  dlclose(driver);
  return true;
}

// The shipped program serves on the emulated device when built without CUDA, and with it where
// NVIDIA's driver is missing; the program on the stand-in runtime serves on the runtime's
// device, or without one falls back.
std::vector<Serving> servings() {
  Serving shipped{"Shipped", tests::gpurand(), {expected::emulatedReport(), "", kLaunchRefused}};
  if (tests::build::kCudaRuntimeBuiltIn) {
    if (nvidiaDriverLoads()) {
      // NVIDIA's driver is installed: which device serves is the machine's.
      shipped.texts = {std::nullopt, "", std::nullopt};
    } else {
      shipped.texts.reportErr = expected::kNoDriver;
    }
  }

  // Built only with CUDA.
  const std::string standIn = tests::build::kProgramOnStandInRuntime;
  if (standIn.empty()) return {shipped};
  return {
      shipped,
      {"OnAStandInDevice",
       {standIn, {"GPURAND_STAND_IN=device 7.0 80 1024 Stand-in Tesla V100"}},
       {expected::deviceCount(1) + expected::deviceLines("Stand-in Tesla V100", 5120), "",
        // 16 GiB do not fit the device's 8.
        expected::kDeviceOutOfMemory}},
      {"OnAStandInRuntimeWithoutADevice",
       {standIn, {}},
       {expected::emulatedReport(), expected::kNoDevice, kLaunchRefused}},
      // Kepler's GK104 is older than every architecture that a toolkit of today builds for.
      {"OnAStandInGpuThatCannotRunTheKernel",
       {standIn,
        {"GPURAND_STAND_IN=device 3.0 8 1024 Stand-in GeForce GTX 680\n"
         "answer cudaFuncGetAttributes 1 209"}},
       {expected::emulatedReport(),
        expected::kernelCannotRun(
            "Stand-in GeForce GTX 680", "3.0",
            expected::carriedDeviceCode(tests::build::kCudaMachineCode, tests::build::kCudaPtx,
                                        tests::build::kCudaVersion),
            ""),
        kLaunchRefused}},
  };
}

class EndToEnd : public ::testing::TestWithParam<Serving> {
 protected:
  tests::ProgramResult run(const std::vector<std::string>& arguments, Locale locale = Locale::C,
                           const std::optional<std::string>& stdoutPath = std::nullopt) {
    return tests::run(GetParam().program, arguments, locale, stdoutPath);
  }
};

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, ::testing::ValuesIn(servings()),
                         [](const auto& info) { return info.param.name; });

// "%f" of a value in (0, 1]: 0 or 1, the separator, six digits.
bool isPrintedValue(const std::string& line, char separator) {
  if (line.size() != 8 || line[1] != separator) return false;
  const std::string digits = line.substr(2);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  return line[0] == '0' || (line[0] == '1' && digits == "000000");
}

TEST_P(EndToEnd, OutcomesAreExactUnderBothLocales) {
  tests::expectOutcomes(GetParam().program, GetParam().texts, {Locale::C, Locale::Russian});
}

TEST_P(EndToEnd, PrintsThreadCountNumbersWithTheLocalesSeparator) {
  struct Run {
    std::vector<std::string> arguments;
    std::size_t numbers;
  };
  const Run runs[] = {
      {{"-b", "2", "-t", "4"}, 4},
      {{"-b", "4", "-t", "2"}, 2},
      {{"-t", "1", "-b", "9"}, 1},
      {{"-b", "1", "-t", "1024"}, 1024},
      {{"-b", "2147483647", "-t", "1024"}, 1024},
  };
  for (const auto& [locale, separator] : {std::pair{Locale::C, '.'}, {Locale::Russian, ','}}) {
    for (const Run& r : runs) {
      const tests::ProgramResult result = run(r.arguments, locale);
      const std::string shown = ::testing::PrintToString(r.arguments);
      EXPECT_EQ(result.exitStatus, 0) << shown;
      EXPECT_EQ(result.err, "") << shown;
      const std::vector<std::string> printed = lines(result.out);  // no final line feed
      EXPECT_EQ(printed.size(), r.numbers) << shown;
      for (const std::string& line : printed) {
        EXPECT_TRUE(isPrintedValue(line, separator)) << shown << ": [" << line << "]";
      }
    }
  }
}

TEST_P(EndToEnd, NumbersChangeFromRunToRun) {
  const std::vector<std::string> arguments{"-b", "1", "-t", "16"};
  EXPECT_NE(run(arguments).out, run(arguments).out);
}

TEST_P(EndToEnd, WritesTheLastNumberInFullToAFile) {
  const tests::ScratchFolder scratch;
  const std::string path = scratch.file("numbers.txt");
  const tests::ProgramResult result = run({"-b", "1", "-t", "3"}, Locale::C, path);
  EXPECT_EQ(result.exitStatus, 0);
  const std::vector<std::string> printed = lines(result.out);
  ASSERT_EQ(printed.size(), 3u) << result.out;
  for (const std::string& line : printed) EXPECT_TRUE(isPrintedValue(line, '.')) << line;
}

// The outcomes that write to standard output; the report's writes to standard error first
// where CUDA does not serve.
const std::vector<std::string> kOutcomesOnStandardOutput[] = {
    {}, {"-h"}, {"-v"}, {"word"}, {"-i"}, {"-b", "1", "-t", "1024"},
};

TEST_P(EndToEnd, AFailedWriteIsAFailure) {
  // Where the device is not known here, the report's standard error is the one of a run that
  // writes its report.
  const std::string reportErr =
      GetParam().texts.report ? GetParam().texts.reportErr : run({"-i"}).err;
  for (const std::vector<std::string>& arguments : kOutcomesOnStandardOutput) {
    const std::string before = arguments == std::vector<std::string>{"-i"} ? reportErr : "";
    const tests::ProgramResult result = run(arguments, Locale::C, "/dev/full");
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(arguments);
    EXPECT_EQ(result.err, before + kWriteFailure) << ::testing::PrintToString(arguments);
  }
}

std::string skipWithoutPreloading() {
#ifdef __SANITIZE_ADDRESS__
  return "AddressSanitizer's runtime must come first, before any preloaded library";
#endif
  if (tests::startsThroughEmulator()) return "the library would be preloaded into the emulator";
  return "";
}

// How standard output reaches its reader, each buffered as the C library buffers it there: a
// pipe or a file fully, a terminal line by line, and as stdbuf asks.
struct StreamKind {
  const char* name;
  std::vector<std::string> stdbuf;  // its options; none: the program starts by itself
  bool terminal;
};

void PrintTo(const StreamKind& kind, std::ostream* out) { *out << kind.name; }

const StreamKind kStreamKinds[] = {
    {"ThroughAPipe", {}, false},
    {"LineBuffered", {"-oL"}, false},
    {"Unbuffered", {"-o0"}, false},
    {"OnATerminal", {}, true},
};

// Through the preloaded standard streams that count their writes and fail a chosen one, with
// standard output of the kind given; std::nullopt where this machine has no terminal to give.
std::optional<tests::ProgramResult> runCountingWrites(tests::Program program,
                                                      const std::vector<std::string>& arguments,
                                                      const std::vector<std::string>& settings,
                                                      const StreamKind& kind = kStreamKinds[0]) {
  program.environment.push_back(std::string("LD_PRELOAD=") + tests::build::kFailingWrites);
  program.environment.insert(program.environment.end(), settings.begin(), settings.end());
  if (!kind.stdbuf.empty()) {
    std::vector<std::string> launcher{tests::kStdbuf};
    launcher.insert(launcher.end(), kind.stdbuf.begin(), kind.stdbuf.end());
    program.launcher.insert(program.launcher.begin(), launcher.begin(), launcher.end());
  }
  if (kind.terminal) return tests::runOnTerminal(program, arguments);
  return tests::run(program, arguments);
}

// The number that the preload wrote to a count file.
int countIn(const std::string& countFile) { return std::stoi(tests::readFile(countFile)); }

class FailedWrite : public ::testing::TestWithParam<std::tuple<Serving, StreamKind>> {};

INSTANTIATE_TEST_SUITE_P(Programs, FailedWrite,
                         ::testing::Combine(::testing::ValuesIn(servings()),
                                            ::testing::ValuesIn(kStreamKinds)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// A failed write, whether it lasts (a full disk, a closed pipe) or not (a non-blocking pipe
// that is full for a moment), ends the output there: what arrives is the start of the output,
// however the stream is buffered. The message that says so is a write of its own; where it
// fails too, nothing can say so, and the status is the same.
TEST_P(FailedWrite, OutputStopsAtItsFirstFailedWrite) {
  if (const std::string why = skipWithoutPreloading(); !why.empty()) GTEST_SKIP() << why;
  const auto& [serving, kind] = GetParam();
  if (!kind.stdbuf.empty() && access(tests::kStdbuf, X_OK) != 0) {
    GTEST_SKIP() << "no " << tests::kStdbuf;
  }
  // Every write fails with EIO in turn; the first, second and last with the others too.
  const std::pair<int, const char*> errors[] = {
      {EIO, "Input/output error"},
      {EAGAIN, "Resource temporarily unavailable"},
      {ENOSPC, "No space left on device"},
      {EPIPE, "Broken pipe"},
  };
  const tests::ScratchFolder scratch;
  const std::string countFile = scratch.file("writes");
  const std::string errorCountFile = scratch.file("error-writes");
  for (const std::vector<std::string>& arguments : kOutcomesOnStandardOutput) {
    const std::string shown = ::testing::PrintToString(arguments);
    const std::optional<tests::ProgramResult> counted = runCountingWrites(
        serving.program, arguments,
        {"GPURAND_COUNT_WRITES=" + countFile, "GPURAND_COUNT_ERROR_WRITES=" + errorCountFile},
        kind);
    if (!counted) GTEST_SKIP() << "no pseudo-terminal here";
    const tests::ProgramResult& normal = *counted;
    ASSERT_EQ(normal.exitStatus, 0) << shown << ": " << normal.err;
    const int writes = countIn(countFile);
    const int messages = countIn(errorCountFile);
    for (int k = 1; k <= writes; ++k) {
      for (const auto& [error, reason] : errors) {
        if (error != EIO && k != 1 && k != 2 && k != writes) continue;
        const tests::ProgramResult result =
            *runCountingWrites(serving.program, arguments,
                               {"GPURAND_FAIL_WRITE=" + std::to_string(k),
                                "GPURAND_FAIL_WRITE_ERRNO=" + std::to_string(error)},
                               kind);
        const std::string what = shown + ", write " + std::to_string(k) + " of " +
                                 std::to_string(writes) + " failing with " + reason;
        EXPECT_EQ(result.exitStatus, 1) << what;
        EXPECT_EQ(result.err, normal.err + expected::writeFailure(reason)) << what;
        EXPECT_LT(result.out.size(), normal.out.size()) << what;
        EXPECT_EQ(withoutDigits(result.out), withoutDigits(normal.out).substr(0, result.out.size()))
            << what;
        if (k == 1) {
          EXPECT_EQ(result.out, "") << what;
        }
      }
    }
    const tests::ProgramResult unsaid = *runCountingWrites(
        serving.program, arguments,
        {"GPURAND_FAIL_WRITE=1", "GPURAND_FAIL_ERROR_WRITE=" + std::to_string(messages + 1)}, kind);
    EXPECT_EQ(unsaid.exitStatus, 1) << shown << ", the message's write failing too";
    EXPECT_EQ(unsaid.err, normal.err) << shown << ", the message's write failing too";
    EXPECT_EQ(unsaid.out, "") << shown << ", the message's write failing too";
  }
}

// Each message on standard error goes out in one write of its whole line, so that no failed
// write or other program's output can come between its pieces. Where that write fails, there
// is nowhere left to say so: the program ends as it would have, its output and status the same.
TEST_P(EndToEnd, EachMessageIsOneWriteWhoseFailureChangesNothing) {
  if (const std::string why = skipWithoutPreloading(); !why.empty()) GTEST_SKIP() << why;
  const tests::ScratchFolder scratch;
  const std::string errorCountFile = scratch.file("error-writes");
  std::size_t withMessages = 0;
  for (const tests::ExpectedOutcome& c : tests::expectedOutcomes(GetParam().texts)) {
    if (c.err.empty()) continue;
    ++withMessages;
    const std::string shown = ::testing::PrintToString(c.arguments);
    const std::size_t messages = lines(c.err).size() - 1;
    const tests::ProgramResult counted = *runCountingWrites(
        GetParam().program, c.arguments, {"GPURAND_COUNT_ERROR_WRITES=" + errorCountFile});
    EXPECT_EQ(counted.err, c.err) << shown;
    EXPECT_EQ(countIn(errorCountFile), static_cast<int>(messages)) << shown;

    const tests::ProgramResult failed =
        *runCountingWrites(GetParam().program, c.arguments, {"GPURAND_FAIL_ERROR_WRITE=1"});
    EXPECT_EQ(failed.err, c.err.substr(c.err.find('\n') + 1)) << shown << ", its first failing";
    EXPECT_EQ(failed.out, c.out) << shown << ", its first failing";
    EXPECT_EQ(failed.exitStatus, c.status) << shown << ", its first failing";
  }
  EXPECT_GT(withMessages, 1u);
}

// A reader of a pipe receives each line of the manual's prose as it is written, and the one
// line of the version and of the missing arguments at once; the rest comes in one write.
TEST_P(EndToEnd, WritesLineByLineWhereItPromisesTo) {
  if (const std::string why = skipWithoutPreloading(); !why.empty()) GTEST_SKIP() << why;
  const std::pair<std::vector<std::string>, int> texts[] = {
      {{"-h"}, 9 + 1 + 1},  // nine lines of prose, the empty line, then the option list
      {{"-v"}, 1},
      {{"word"}, 1},
  };
  const tests::ScratchFolder scratch;
  const std::string countFile = scratch.file("writes");
  for (const auto& [arguments, writes] : texts) {
    const tests::ProgramResult result =
        *runCountingWrites(GetParam().program, arguments, {"GPURAND_COUNT_WRITES=" + countFile});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(arguments);
    EXPECT_EQ(std::stoi(tests::readFile(countFile)), writes) << ::testing::PrintToString(arguments);
  }
}

// The smallest address space, to 4 KiB, in which a run prints its number; it depends on the
// build, so it is measured. Below it, the run is refused in order: a death by a signal is a
// failure of its own, except before main with the CUDA runtime built in, which is beyond the
// program.
std::size_t smallestAddressSpaceForARun() {
  const auto printsANumber = [](std::size_t bytes) {
    const tests::ProgramResult result =
        tests::runGpurandWithAddressSpace({"-b", "1", "-t", "1"}, bytes);
    if (!tests::build::kCudaRuntimeBuiltIn) {
      EXPECT_LT(result.exitStatus, 128) << "killed in an address space of " << bytes << " bytes";
    }
    return result.exitStatus == 0 && isPrintedValue(result.out, '.');
  };
  std::size_t tooSmall = std::size_t{1} << 20;
  std::size_t enough = std::size_t{1} << 28;
  if (!printsANumber(enough)) return 0;
  while (enough - tooSmall > 4096) {
    const std::size_t middle = tooSmall + (enough - tooSmall) / 2;
    (printsANumber(middle) ? enough : tooSmall) = middle;
  }
  return enough;
}

TEST(EndToEnd, EndsInOrderWhenMemoryRunsOut) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer needs far more address space than these limits leave";
#endif
  if (access(tests::kPrlimit, X_OK) != 0) GTEST_SKIP() << "no " << tests::kPrlimit;
  if (tests::startsThroughEmulator()) {
    GTEST_SKIP() << "the emulator's own address space is what such a limit would measure";
  }
  const std::size_t run = smallestAddressSpaceForARun();
  ASSERT_GT(run, 0u) << "no run printed its number in 256 MiB";
  constexpr std::size_t kKiB = 1024;

  // 150,000 arguments take 1.3 MiB on the stack; a copy of them as strings took 4.6 MiB more.
  std::vector<std::string> manyEmpty(150000, "");
  manyEmpty.insert(manyEmpty.end(), {"-b", "1", "-t", "1"});
  // The longest argument that Linux passes, escaped to four times its length in the message.
  const std::string controlBytes(131071, '\x01');
  struct Limited {
    const char* what;
    std::vector<std::string> arguments;
    std::size_t bytes;
    std::string err;  // "" where it prints its number
  };
  std::vector<Limited> cases = {
      {"many empty arguments", manyEmpty, run + 2048 * kKiB, ""},
      {"a long rejected value", {"-b", controlBytes}, run + 384 * kKiB, expected::kOutOfMemory},
      // 800 MB on the device, asked for before the launch that would refuse the thread count.
      {"a device buffer beyond the address space",
       {"-b", "1", "-t", "100000000"},
       run + 64 * 1024 * kKiB,
       expected::kDeviceOutOfMemory},
  };
  // The CUDA runtime's own start-up, before main, does not survive a failed allocation.
  if (!tests::build::kCudaRuntimeBuiltIn) {
    // Too small for the C++ runtime's reserve for exceptions, allocated before main.
    cases.push_back({"no room for exceptions",
                     {"-b", "1", "-t", "1"},
                     run - 40 * kKiB,
                     expected::kOutOfMemory});
  }
  for (const Limited& c : cases) {
    const tests::ProgramResult result = runGpurandWithAddressSpace(c.arguments, c.bytes);
    if (c.err.empty()) {
      EXPECT_EQ(result.exitStatus, 0) << c.what;
      EXPECT_EQ(result.err, "") << c.what;
      EXPECT_TRUE(isPrintedValue(result.out, '.')) << c.what << ": [" << result.out << "]";
    } else {
      EXPECT_EQ(result.exitStatus, 1) << c.what;
      EXPECT_EQ(result.err, c.err) << c.what;
      EXPECT_EQ(result.out, "") << c.what;
    }
  }
}

// Neither an empty argument vector nor a program name that looks like an option (as the
// shell's `exec -a -v gpurand` gives it) is taken for an argument.
TEST_P(EndToEnd, TheProgramNameIsNeverScanned) {
  if (tests::startsThroughEmulator()) {
    GTEST_SKIP() << "the emulator always hands the program its path as argv[0]";
  }
  const tests::ProgramResult result = tests::runWithoutProgramName(GetParam().program);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, run({}).out);
  EXPECT_EQ(result.out.rfind("Для работы приложения", 0), 0u);

  const std::pair<std::string, std::vector<std::string>> named[] = {
      {"-v", {"word"}},
      {"--help", {"-b", "2"}},
      {"-b", {"4", "-t", "1"}},
  };
  for (const auto& [name, arguments] : named) {
    const tests::ProgramResult missing = tests::runNamed(GetParam().program, name, arguments);
    EXPECT_EQ(missing.exitStatus, 0) << name;
    EXPECT_EQ(missing.out, expected::kMissingArguments) << name;
    EXPECT_EQ(missing.err, "") << name;
  }
}

}  // namespace
