// SPDX-License-Identifier: MIT
#include "report/device_report.hpp"

#include <gtest/gtest.h>

#include "report/cores_per_multiprocessor.hpp"
#include "tests/support/cores_per_multiprocessor_rows.hpp"
#include "tests/support/expected_messages.hpp"
#include "tests/support/fake_platform.hpp"
#include "tests/support/memory_stream.hpp"

namespace {

using report::coresPerMultiprocessor;
using tests::expected::deviceCount;
using tests::expected::deviceLines;
using tests::expected::kUnknownDevice;

TEST(CoresPerMultiprocessor, GivesTheTableRowOfEachCapability) {
  for (const tests::CoresRow& row : tests::kCoresPerMultiprocessorRows) {
    EXPECT_EQ(coresPerMultiprocessor(row.major, row.minor), row.cores)
        << "(" << row.major << ", " << row.minor << ")";
  }
}

// The last field is the same for every device here, since the expected texts are built from the
// name and the core count alone.
gpu::DeviceProperties device(const char* name, int major, int minor, int multiprocessors) {
  return {name, major, minor, multiprocessors, 1024};
}

// The core count is the number of multiprocessors times the cores that one has at that capability:
// 6.1 gives 6 * 128 = 768 and 2.1 gives 7 * 48 = 336. Capabilities 3.0 and 5.2 both reach 384, as
// 2 * 192 and 3 * 128.
TEST(DeviceReport, WorksOutTheCoreCountOfKnownDevices) {
  struct Example {
    gpu::DeviceProperties device;
    int cores;
  };
  const Example examples[] = {
      {device("P", 6, 1, 6), 768}, {device("Q", 6, 0, 10), 640}, {device("V", 7, 0, 4), 256},
      {device("K", 3, 0, 2), 384}, {device("M", 5, 2, 3), 384},  {device("F", 2, 0, 16), 512},
      {device("G", 2, 1, 7), 336},
  };
  for (const Example& example : examples) {
    tests::FakePlatform platform;
    platform.devices = {example.device};
    tests::MemoryStream out;
    EXPECT_TRUE(
        report::printDeviceReport(platform, static_cast<int>(platform.devices.size()), out.file())
            .empty());
    EXPECT_EQ(out.text(), deviceCount(1) + deviceLines(example.device.name, example.cores));
  }
}

TEST(DeviceReport, PutsTheUnknownDeviceMessageBeforeAnUnknownDevice) {
  // 7.5 and 6.2 share their major version with the known 7.0 and 6.1, so these cases need the
  // minor version to be matched too. The core count is 0 despite the 80 multiprocessors.
  for (const auto& [major, minor] : {std::pair{8, 0}, {7, 5}, {6, 2}, {4, 0}, {1, 3}}) {
    tests::FakePlatform platform;
    platform.devices = {device("NVIDIA Future", major, minor, 80)};
    tests::MemoryStream out;
    report::printDeviceReport(platform, static_cast<int>(platform.devices.size()), out.file());
    EXPECT_EQ(out.text(), deviceCount(1) + kUnknownDevice + deviceLines("NVIDIA Future", 0))
        << major << "." << minor;
  }
}

TEST(DeviceReport, ListsDevicesInIndexOrderWithNothingBetweenThem) {
  tests::FakePlatform none;
  tests::MemoryStream empty;
  // With no devices the count line is still written, and it is the whole report.
  EXPECT_TRUE(report::printDeviceReport(none, 0, empty.file()).empty());
  EXPECT_EQ(empty.text(), deviceCount(0));

  tests::FakePlatform two;
  two.devices = {device("First", 6, 1, 6), device("Second", 4, 0, 2)};
  tests::MemoryStream out;
  EXPECT_TRUE(report::printDeviceReport(two, 2, out.file()).empty());
  EXPECT_EQ(out.text(),
            deviceCount(2) + deviceLines("First", 768) + kUnknownDevice + deviceLines("Second", 0));
  // Properties are asked for once per device, in index order.
  EXPECT_EQ(two.propertyQueries, (std::vector<int>{0, 1}));
}

// The count is the serving platform's, so the report describes the devices that serve.
TEST(DeviceReport, ADeviceWhosePropertiesFailIsCountedAndTheRestFollow) {
  tests::FakePlatform platform;
  platform.devices = {device("A", 3, 0, 1), device("B", 3, 0, 2), device("C", 3, 0, 3)};
  platform.propertyErrors[1] = "unspecified launch failure";
  tests::MemoryStream out;
  const auto failures = report::printDeviceReport(platform, 3, out.file());
  // The count stays 3 although device 1 prints no lines. The others show 1 * 192 and 3 * 192
  // cores, so device 2 is still reported with its own properties.
  EXPECT_EQ(out.text(), deviceCount(3) + deviceLines("A", 192) + deviceLines("C", 576));
  // The failure is handed back to the caller with the device's index and error text, and leaves no
  // trace in the report itself.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].deviceIndex, 1);
  EXPECT_STREQ(failures[0].errorText, "unspecified launch failure");
  EXPECT_EQ(platform.propertyQueries, (std::vector<int>{0, 1, 2}));
}

}  // namespace
