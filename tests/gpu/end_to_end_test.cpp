// SPDX-License-Identifier: MIT
// The built program served by a real GPU, or by GPGPU-Sim where the build runs the gpu tests
// on it: its texts, exit statuses, report and numbers. Skipped where the CUDA runtime reports
// no device (the emulated device then serves, and the other end-to-end tests check it).
//
// Nothing here makes the device fail an allocation or a copy: a GPU cannot be made to at
// will, and the simulator's never fail. The tests on the stand-in runtime
// (CudaRuntimeProgram.*) show every failing call as the user sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gpu/cuda_runtime_platform.hpp"
#include "gpu/emulated_platform.hpp"
#include "gpu/platform.hpp"
#include "tests/build_facts.hpp"
#include "tests/support/cores_per_multiprocessor_rows.hpp"
#include "tests/support/expected_messages.hpp"
#include "tests/support/expected_uniform.hpp"
#include "tests/support/outcomes.hpp"
#include "tests/support/run_program.hpp"

namespace {

using tests::lines;
using tests::Locale;

// GPGPU-Sim differs from a GPU where these tests can tell: its %clock counts simulated
// cycles (and reads 0 throughout in functional simulation), so that its runs repeat, and
// the GPU it models is the one that its configuration describes. It also takes this
// process's std::cout for its log, so the notes here go through printf.
constexpr bool kOnGpuSimulator = tests::build::kOnGpuSimulator;
// The folder of the simulator's configuration, which the launcher hands on to the simulator.
constexpr const char* kSimulatorConfigVariable = "GPURAND_GPU_SIMULATOR_CONFIG";
const std::string kFunctionalSimulation = "PTX_SIM_MODE_FUNC=1";
const std::string kCycleLevelSimulation = "PTX_SIM_MODE_FUNC=0";

// The simulator's mode for one run, as the program's environment; nothing on a GPU.
std::vector<std::string> simulatedIn(const std::string& mode) {
  if (!kOnGpuSimulator) return {};
  return {mode};
}

// The built program, with TMPDIR passed on, where a launcher keeps its scratch folder, and
// the simulator's configuration.
tests::Program onGpu(std::vector<std::string> environment = {}) {
  for (const char* name : {"TMPDIR", kSimulatorConfigVariable}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      environment.push_back(std::string(name) + "=" + value);
    }
  }
  tests::Program program = tests::gpurand();
  program.environment = std::move(environment);
  program.launcher = tests::build::kGpuLauncher;
  return program;
}

tests::ProgramResult runOnGpu(const std::vector<std::string>& arguments, Locale locale = Locale::C,
                              std::vector<std::string> environment = {}) {
  return tests::run(onGpu(std::move(environment)), arguments, locale);
}

// What a GPU prints, under the C locale, for the thread of global index `index` when its
// warp read `reading` from the cycle counter.
std::string printedValue(std::int32_t reading, std::int32_t index) {
  char text[16];
  std::snprintf(text, sizeof text, "%f", tests::expectedUniform(reading, index));
  return text;
}

// The last value that the simulator's configuration file gives the option `name`, as the
// simulator reads it: "-name value" lines, "#" starting a comment.
std::optional<int> simulatorOption(const std::string& configFile, const std::string& name) {
  std::ifstream file(configFile);
  std::optional<int> value;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string option;
    int number = 0;
    if (words >> option >> number && option == name) value = number;
  }
  return value;
}

constexpr std::int32_t kWarpSize = 32;
// Cycle-level simulation: the simulated cycles since the launch, its latency included; a few
// thousand for a launch of one block.
constexpr std::int32_t kLargestSimulatedReading = 1 << 20;

// The reading from 0 to kLargestSimulatedReading that gives all values of the warp that
// starts at index `first`, if one does.
std::optional<std::int32_t> readingOfWarp(const std::vector<std::string>& printed,
                                          std::int32_t first) {
  const std::int32_t end = std::min<std::int32_t>(printed.size(), first + kWarpSize);
  for (std::int32_t reading = 0; reading <= kLargestSimulatedReading; ++reading) {
    std::int32_t index = first;
    while (index < end && printedValue(reading, index) == printed[index]) ++index;
    if (index == end) return reading;
  }
  return std::nullopt;
}

class GpuEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    cuda_ = gpu::makeCudaRuntimePlatform();
    int count = 0;
    const gpu::Status status = cuda_->deviceCount(count);
    if (!status.ok) GTEST_SKIP() << "no CUDA device: " << status.errorText;
    if (count == 0) GTEST_SKIP() << "no CUDA device";
    for (int index = 0; index < count; ++index) {
      gpu::DeviceProperties properties;
      ASSERT_TRUE(cuda_->deviceProperties(index, properties).ok) << "device " << index;
      devices_.push_back(properties);
    }
  }
  std::unique_ptr<gpu::Platform> cuda_;
  std::vector<gpu::DeviceProperties> devices_;
};

// The emulated device's outcomes, but for the report and a block too large, which depend on
// the GPU and are checked below; under one locale, as each run on the simulator is slow.
TEST_F(GpuEndToEnd, OutcomesAndStatusesAreTheSameAsOnTheEmulatedDevice) {
  tests::expectOutcomes(onGpu(), {std::nullopt, "", std::nullopt}, {Locale::Russian});
}

// One thread more than the serving device takes in a block: the launch is refused, as the
// runtime says, and nothing is printed. The outcomes above have the row for every GPU since
// compute capability 2.0; this one follows the device's own limit, on every GPU modelled.
TEST_F(GpuEndToEnd, ABlockOverTheDevicesLimitIsRefused) {
  const int limit = devices_.front().maxThreadsPerBlock;
  const tests::ProgramResult result =
      runOnGpu({"-b", "1", "-t", std::to_string(limit + 1)}, Locale::Russian);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, tests::expected::kLaunchRefused);
  EXPECT_EQ(result.exitStatus, 1);
}

TEST_F(GpuEndToEnd, TheReportNamesEveryDevice) {
  const tests::ProgramResult result = runOnGpu({"-i"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const std::string header = tests::expected::deviceCount(static_cast<int>(devices_.size()));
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
  if (!kOnGpuSimulator) return;

  // The modelled GPU as its configuration describes it, its cores from the documented table.
  const char* config = std::getenv(kSimulatorConfigVariable);
  ASSERT_NE(config, nullptr) << kSimulatorConfigVariable << " names no configuration";
  const std::string configFile = std::string(config) + "/gpgpusim.config";
  const std::optional<int> major = simulatorOption(configFile, "-gpgpu_compute_capability_major");
  const std::optional<int> minor = simulatorOption(configFile, "-gpgpu_compute_capability_minor");
  const std::optional<int> clusters = simulatorOption(configFile, "-gpgpu_n_clusters");
  const std::optional<int> perCluster = simulatorOption(configFile, "-gpgpu_n_cores_per_cluster");
  ASSERT_TRUE(major && minor && clusters && perCluster)
      << configFile << " lacks the compute capability or the multiprocessor count";
  // The simulator's "cores" are multiprocessors, grouped in clusters.
  const int multiprocessors = *clusters * *perCluster;
  const tests::CoresRow* row = std::find_if(
      std::begin(tests::kCoresPerMultiprocessorRows), std::end(tests::kCoresPerMultiprocessorRows),
      [&](const tests::CoresRow& r) { return r.major == *major && r.minor == *minor; });
  ASSERT_NE(row, std::end(tests::kCoresPerMultiprocessorRows))
      << "compute capability " << *major << "." << *minor
      << " has no row in tests/support/cores_per_multiprocessor_rows.hpp";
  std::printf("%s: compute capability %d.%d, %d multiprocessors\n", config, *major, *minor,
              multiprocessors);
  // The simulator's name ends in a space.
  EXPECT_EQ(result.out,
            tests::expected::deviceCount(1) + (row->cores ? "" : tests::expected::kUnknownDevice) +
                tests::expected::deviceLines("GPGPU-Sim_vGPGPU-Sim Simulator Version 4.0.0 ",
                                             row->cores.value_or(0) * multiprocessors));
}

TEST_F(GpuEndToEnd, PrintsThreadCountValuesFromTheCounterReadings) {
  const std::vector<std::string> arguments{"-b", "2", "-t", "1024"};
  const tests::ProgramResult first =
      runOnGpu(arguments, Locale::Russian, simulatedIn(kFunctionalSimulation));
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const std::vector<std::string> printed = lines(first.out);
  ASSERT_EQ(printed.size(), 1024u);
  for (const std::string& line : printed) {
    const bool value = line.size() == 8 && line[1] == ',' &&
                       (line[0] == '0' || line == "1,000000") &&
                       line.find_first_not_of("0123456789", 2) == std::string::npos;
    EXPECT_TRUE(value) << "[" << line << "]";
  }

  if (!kOnGpuSimulator) {
    EXPECT_NE(runOnGpu(arguments, Locale::Russian).out, first.out);
    return;
  }
  // Functional simulation reads 0 from the counter everywhere: every value follows from its
  // index alone.
  for (std::int32_t index = 0; index < 1024; ++index) {
    std::string expected = printedValue(0, index);
    expected[1] = ',';
    ASSERT_EQ(printed[index], expected) << "index " << index;
  }
  // Cycle-level simulation: every warp's threads read the counter once, together, long after
  // the launch began, so each warp's values come from one reading, and none of them is 0.
  const tests::ProgramResult timed =
      runOnGpu({"-b", "1", "-t", "80"}, Locale::C, simulatedIn(kCycleLevelSimulation));
  ASSERT_EQ(timed.exitStatus, 0) << timed.err;
  EXPECT_EQ(timed.err, "");
  const std::vector<std::string> timedValues = lines(timed.out);
  ASSERT_EQ(timedValues.size(), 80u);
  for (std::int32_t warp = 0; warp * kWarpSize < 80; ++warp) {
    const std::optional<std::int32_t> reading = readingOfWarp(timedValues, warp * kWarpSize);
    ASSERT_TRUE(reading) << "no counter reading up to " << kLargestSimulatedReading
                         << " gives the values of warp " << warp << ":\n"
                         << timed.out;
    EXPECT_NE(*reading, 0) << "warp " << warp << "'s values are those of counter reading 0";
    std::printf("warp %d read the counter at %d\n", warp, *reading);
  }
}

}  // namespace
