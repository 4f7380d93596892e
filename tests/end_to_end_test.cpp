// The built program as a user meets it: standard output, standard error, exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "gpu/emulated_platform.hpp"
#include "gpu/platform.hpp"
#include "tests/run_program.hpp"
#include "tests/scratch_folder.hpp"

namespace {

using tests::lines;
using tests::Locale;
using tests::runGpurand;

const std::string kMissing = "Не указаны необходимые аргументы. Подробнее -h\n";
const std::string kLaunchRefused =
    "gpurand: ошибка CUDA при запуске ядра: invalid configuration argument\n";

std::string emulatedReport() {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  return "Количество устройств CUDA: 1\n\n"
         "Название GPU: gpurand CPU emulation\n"
         "Количество ядер CUDA: " +
         std::to_string(192 * threads) +
         "\n"
         "Максимальное количество потоков за вызов: 1024\n";
}

// "%f" of a value in (0, 1]: 0 or 1, the separator, six digits.
bool isPrintedValue(const std::string& line, char separator) {
  if (line.size() != 8 || line[1] != separator) return false;
  const std::string digits = line.substr(2);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  return line[0] == '0' || (line[0] == '1' && digits == "000000");
}

// The program chooses its device as this process does; the exact texts below are the
// emulated device's.
bool servedByTheEmulatedDevice() {
  gpu::DeviceProperties first;
  return gpu::chooseServingPlatform()->deviceProperties(0, first).ok &&
         first.name == gpu::EmulatedPlatform::kName;
}

struct Expected {
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

TEST(EndToEnd, OutcomesAreExactUnderBothLocales) {
  if (!servedByTheEmulatedDevice()) GTEST_SKIP() << "a CUDA device serves this machine";
  const Expected cases[] = {
      {{"-v"}, "v0.6.56\n", "", 0},
      {{"--version", "-b", "x"}, "v0.6.56\n", "", 0},
      {{"word"}, kMissing, "", 0},
      {{"-b", "2"}, kMissing, "", 0},
      {{"-b", "0", "-t", "0"}, kMissing, "", 0},
      {{"-b", "2", "-t", "4", "-i"}, emulatedReport(), "", 0},
      {{"-i", "-h"}, emulatedReport(), "", 0},
      {{"-b", "abc", "-t", "4"},
       "",
       "gpurand: неверное значение опции -b: «abc» (нужно целое число от -2147483648 до "
       "2147483647)\n",
       2},
      {{"-t", "-h"},
       "",
       "gpurand: неверное значение опции -t: «-h» (нужно целое число от -2147483648 до "
       "2147483647)\n",
       2},
      {{"--blocks", "99999999999"},
       "",
       "gpurand: неверное значение опции --blocks: «99999999999» (нужно целое число от "
       "-2147483648 до 2147483647)\n",
       2},
      {{"-b", "1", "-t", "1025"}, "", kLaunchRefused, 1},
      {{"-b", "1", "-t", "2147483647"}, "", kLaunchRefused, 1},
  };
  for (const Locale locale : {Locale::C, Locale::Russian}) {
    for (const Expected& c : cases) {
      const tests::ProgramResult result = runGpurand(c.arguments, locale);
      const std::string shown = ::testing::PrintToString(c.arguments) +
                                (locale == Locale::C ? " in C" : " in ru_RU.UTF-8");
      EXPECT_EQ(result.out, c.out) << shown;
      EXPECT_EQ(result.err, c.err) << shown;
      EXPECT_EQ(result.exitStatus, c.status) << shown;
    }
  }
}

TEST(EndToEnd, PrintsThreadCountNumbersWithTheLocalesSeparator) {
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
    for (const Run& run : runs) {
      const tests::ProgramResult result = runGpurand(run.arguments, locale);
      const std::string shown = ::testing::PrintToString(run.arguments);
      EXPECT_EQ(result.exitStatus, 0) << shown;
      EXPECT_EQ(result.err, "") << shown;
      const std::vector<std::string> printed = lines(result.out);  // no final line feed
      EXPECT_EQ(printed.size(), run.numbers) << shown;
      for (const std::string& line : printed) {
        EXPECT_TRUE(isPrintedValue(line, separator)) << shown << ": [" << line << "]";
      }
    }
  }
}

TEST(EndToEnd, NumbersChangeFromRunToRun) {
  const std::vector<std::string> arguments{"-b", "1", "-t", "16"};
  EXPECT_NE(runGpurand(arguments).out, runGpurand(arguments).out);
}

TEST(EndToEnd, WritesTheLastNumberInFullToAFile) {
  const tests::ScratchFolder scratch;
  const std::string path = scratch.file("numbers.txt");
  const tests::ProgramResult result = runGpurand({"-b", "1", "-t", "3"}, Locale::C, path);
  EXPECT_EQ(result.exitStatus, 0);
  const std::vector<std::string> printed = lines(result.out);
  ASSERT_EQ(printed.size(), 3u) << result.out;
  for (const std::string& line : printed) EXPECT_TRUE(isPrintedValue(line, '.')) << line;
}

TEST(EndToEnd, AFailedWriteIsAFailure) {
  const std::vector<std::string> outcomes[] = {{},       {"-h"}, {"-v"},
                                               {"word"}, {"-i"}, {"-b", "1", "-t", "1024"}};
  for (const std::vector<std::string>& arguments : outcomes) {
    const tests::ProgramResult result = runGpurand(arguments, Locale::C, "/dev/full");
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(arguments);
    EXPECT_EQ(result.err, "gpurand: ошибка записи в стандартный вывод: No space left on device\n")
        << ::testing::PrintToString(arguments);
  }
}

TEST(EndToEnd, AnEmptyArgumentVectorShowsTheUsage) {
  const tests::ProgramResult result = tests::runGpurandWithoutProgramName();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, runGpurand({}).out);
  EXPECT_EQ(result.out.rfind("Для работы приложения", 0), 0u);
}

}  // namespace
