// SPDX-License-Identifier: MIT
// The built program as a user meets it: standard output, standard error, exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/messages.hpp"
#include "gpu/emulated_platform.hpp"
#include "gpu/serving_platform.hpp"
#include "tests/build_facts.hpp"
#include "tests/support/memory_stream.hpp"
#include "tests/support/outcomes.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using tests::lines;
using tests::Locale;
using tests::runGpurandWithAddressSpace;

const std::string kWriteFailure =
    "gpurand: ошибка записи в стандартный вывод: No space left on device\n";

// A build of the program on a device, and what it prints where the device shows.
struct Serving {
  std::string name;
  tests::Program program;
  std::string reportUnknown;  // why the report's exact text is not known here, if it is not
  tests::DeviceTexts texts;
};

void PrintTo(const Serving& serving, std::ostream* out) { *out << serving.name; }

// The shipped program serves on the emulated device unless this machine has a GPU; the
// program on the stand-in runtime serves on the runtime's device, or without one falls back.
std::vector<Serving> servings() {
  Serving shipped{
      "Shipped", tests::gpurand(), "", {tests::emulatedReport(), "", tests::kLaunchRefused}};
  const gpu::ServingPlatform here = gpu::chooseServingPlatform();
  gpu::DeviceProperties first;
  if (!here.platform->deviceProperties(0, first).ok || first.name != gpu::EmulatedPlatform::kName) {
    shipped.reportUnknown = "a CUDA device serves this machine";
  }
  if (here.cudaUnavailable) {
    tests::MemoryStream err;
    cli::printCudaUnavailable(err.file(), *here.cudaUnavailable);
    shipped.texts.reportErr = err.text();
  }

  // Built only with CUDA.
  const std::string standIn = tests::build::kProgramOnStandInRuntime;
  if (standIn.empty()) return {shipped};
  return {
      shipped,
      {"OnAStandInDevice",
       {standIn, {"GPURAND_STAND_IN=device 7.0 80 1024 Stand-in Tesla V100"}},
       "",
       {"Количество устройств CUDA: 1\n\nНазвание GPU: Stand-in Tesla V100\n"
        "Количество ядер CUDA: 5120\nМаксимальное количество потоков за вызов: 1024\n",
        "",
        // 16 GiB do not fit the device's 8.
        "gpurand: ошибка CUDA при выделении памяти на устройстве: out of memory\n"}},
      {"OnAStandInRuntimeWithoutADevice",
       {standIn, {}},
       "",
       {tests::emulatedReport(), tests::cudaUnavailable("no CUDA-capable device is detected"),
        tests::kLaunchRefused}},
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
  const Serving& serving = GetParam();
  if (!serving.reportUnknown.empty()) GTEST_SKIP() << serving.reportUnknown;
  tests::expectOutcomes(serving.program, serving.texts, {Locale::C, Locale::Russian});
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

TEST_P(EndToEnd, AFailedWriteIsAFailure) {
  const std::pair<std::vector<std::string>, std::string> outcomes[] = {
      {{}, ""},
      {{"-h"}, ""},
      {{"-v"}, ""},
      {{"word"}, ""},
      {{"-i"}, GetParam().texts.reportErr},
      {{"-b", "1", "-t", "1024"}, ""}};
  for (const auto& [arguments, before] : outcomes) {
    const tests::ProgramResult result = run(arguments, Locale::C, "/dev/full");
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(arguments);
    EXPECT_EQ(result.err, before + kWriteFailure) << ::testing::PrintToString(arguments);
  }
}

// The smallest address space, to 4 KiB, in which a run prints its number; it depends on the
// build, so it is measured.
std::size_t smallestAddressSpaceForARun() {
  const auto printsANumber = [](std::size_t bytes) {
    const tests::ProgramResult result =
        tests::runGpurandWithAddressSpace({"-b", "1", "-t", "1"}, bytes);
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
    bool printsANumber;
  };
  std::vector<Limited> cases = {
      {"many empty arguments", manyEmpty, run + 2048 * kKiB, true},
      {"a long rejected value", {"-b", controlBytes}, run + 384 * kKiB, false},
  };
  // The CUDA runtime's own start-up, before main, does not survive a failed allocation.
  if (!tests::build::kCudaRuntimeBuiltIn) {
    // Too small for the C++ runtime's reserve for exceptions, allocated before main.
    cases.push_back({"no room for exceptions", {"-b", "1", "-t", "1"}, run - 40 * kKiB, false});
  }
  for (const Limited& c : cases) {
    const tests::ProgramResult result = runGpurandWithAddressSpace(c.arguments, c.bytes);
    if (c.printsANumber) {
      EXPECT_EQ(result.exitStatus, 0) << c.what;
      EXPECT_EQ(result.err, "") << c.what;
      EXPECT_TRUE(isPrintedValue(result.out, '.')) << c.what << ": [" << result.out << "]";
    } else {
      EXPECT_EQ(result.exitStatus, 1) << c.what;
      EXPECT_EQ(result.err, "gpurand: недостаточно памяти\n") << c.what;
      EXPECT_EQ(result.out, "") << c.what;
    }
  }
}

TEST_P(EndToEnd, AnEmptyArgumentVectorShowsTheUsage) {
  if (tests::startsThroughEmulator()) {
    GTEST_SKIP() << "the emulator always hands the program its path as argv[0]";
  }
  const tests::ProgramResult result = tests::runWithoutProgramName(GetParam().program);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, run({}).out);
  EXPECT_EQ(result.out.rfind("Для работы приложения", 0), 0u);
}

}  // namespace
