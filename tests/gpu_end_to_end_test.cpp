// SPDX-License-Identifier: MIT
// The built program served by a real GPU: its texts, exit statuses, report and numbers.
// Skipped where the CUDA runtime reports no device (the emulated device then serves, and the
// other end-to-end tests check it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/emulated_platform.hpp"
#include "gpu/platform.hpp"
#include "tests/run_program.hpp"

namespace {

using tests::lines;
using tests::Locale;
using tests::runGpurand;

// Asks the CUDA runtime in the test's own process which devices there are, so that the tests can
// hold the program's output against it. A skip in SetUp keeps the test body from running, so the
// bodies may rely on at least one entry in devices_.
class GpuEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    cuda_ = gpu::makeCudaRuntimePlatform();
    int count = 0;
    // A machine without a usable driver answers with an error and not with a count of zero, so
    // both are reasons to skip and neither is a failure.
    const gpu::Status status = cuda_->deviceCount(count);
    if (!status.ok) GTEST_SKIP() << "no CUDA device: " << status.errorText;
    if (count == 0) GTEST_SKIP() << "no CUDA device";
    for (int index = 0; index < count; ++index) {
      gpu::DeviceProperties properties;
      // A fatal failure here ends SetUp and the body does not run, so an index in devices_ is also
      // the runtime's index of that device.
      ASSERT_TRUE(cuda_->deviceProperties(index, properties).ok) << "device " << index;
      devices_.push_back(properties);
    }
  }
  std::unique_ptr<gpu::Platform> cuda_;
  std::vector<gpu::DeviceProperties> devices_;
};

TEST_F(GpuEndToEnd, OutcomesAndStatusesAreTheSameAsOnTheEmulatedDevice) {
  struct Expected {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  };
  const std::string missing = "Не указаны необходимые аргументы. Подробнее -h\n";
  // The stream and the status go together: missing arguments are answered on stdout with 0, a
  // rejected value on stderr with 2, and a launch that the runtime refuses on stderr with 1.
  const Expected cases[] = {
      {{"-v"}, "v" GPURAND_TEST_VERSION "\n", "", 0},
      {{"word"}, missing, "", 0},
      {{"-b", "0", "-t", "4"}, missing, "", 0},
      {{"-b", "abc", "-t", "4"},
       "",
       "gpurand: неверное значение опции -b: «abc» (нужно целое число от -2147483648 до "
       "2147483647)\n",
       2},
      // Every GPU since compute capability 2.0 takes at most 1024 threads a block.
      {{"-b", "1", "-t", "1025"},
       "",
       "gpurand: ошибка CUDA при запуске ядра: invalid configuration argument\n",
       1},
  };
  for (const Expected& c : cases) {
    const tests::ProgramResult result = runGpurand(c.arguments, Locale::Russian);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.out, c.out) << shown;
    EXPECT_EQ(result.err, c.err) << shown;
    EXPECT_EQ(result.exitStatus, c.status) << shown;
  }
}

TEST_F(GpuEndToEnd, TheReportNamesEveryDevice) {
  const tests::ProgramResult result = runGpurand({"-i"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const std::string header =
      "Количество устройств CUDA: " + std::to_string(devices_.size()) + "\n\n";
  // rfind with position 0 can match at the very start alone, so this is a prefix test.
  EXPECT_EQ(result.out.rfind(header, 0), 0u) << result.out;
  for (const gpu::DeviceProperties& device : devices_) {
    EXPECT_NE(device.name, gpu::EmulatedPlatform::kName);
    EXPECT_NE(result.out.find("Название GPU: " + device.name + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Максимальное количество потоков за вызов: " +
                              std::to_string(device.maxThreadsPerBlock) + "\n"),
              std::string::npos)
        << result.out;
  }
}

TEST_F(GpuEndToEnd, PrintsThreadCountValuesThatChangeFromRunToRun) {
  const std::vector<std::string> arguments{"-b", "2", "-t", "1024"};
  const tests::ProgramResult first = runGpurand(arguments, Locale::Russian);
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  const std::vector<std::string> printed = lines(first.out);
  // Two blocks of 1024 threads still give 1024 values, not 2048: the number of values follows the
  // thread count.
  ASSERT_EQ(printed.size(), 1024u);
  for (const std::string& line : printed) {
    // One digit, the comma of the Russian locale and six decimals make eight characters, as in
    // "0,123456". A value below one such as 0.9999996 rounds up to "1,000000", which is therefore
    // accepted as well.
    const bool value = line.size() == 8 && line[1] == ',' &&
                       (line[0] == '0' || line == "1,000000") &&
                       line.find_first_not_of("0123456789", 2) == std::string::npos;
    EXPECT_TRUE(value) << "[" << line << "]";
  }
  EXPECT_NE(runGpurand(arguments, Locale::Russian).out, first.out);
}

}  // namespace
