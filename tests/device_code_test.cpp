// SPDX-License-Identifier: MIT
// Which driver runs a build's device code on which GPU.
#include "gpu/device_code.hpp"

#include <gtest/gtest.h>

namespace {

// A null pointer ends each of these lists, since no length goes with them. The last digit of an
// entry is the minor version and the digits before it the major, so 75 is 7.5 and 120 is 12.0.
constexpr const char* kOldest[] = {"75", nullptr};
constexpr const char* kAllMajor[] = {"75", "80", "90", "100", "110", "120", nullptr};
constexpr const char* kNewest[] = {"120", nullptr};
constexpr const char* kHopperOnly[] = {"90a", nullptr};
constexpr const char* kMaxwell[] = {"50", nullptr};

TEST(DeviceCode, TheOldestDriverThatRunsItOnEachGpu) {
  struct Case {
    const char* what;
    gpu::DeviceCode code;
    int major;
    int minor;
    int cudaVersion;  // 0: no driver
  };
  // Machine code serves a GPU of the same major version and an equal or higher minor: 80 runs on
  // 8.9, but 75 does not run on 7.2. PTX also serves newer majors, so 75 runs on 12.0. 90a is tied
  // to 9.0 and does not carry over to 10.0, even as PTX. Where either kind serves, the result is
  // the version given with the code, otherwise 0.
  const Case cases[] = {
      {"its own machine code", {kOldest, gpu::kNoArchitectures, 13000}, 7, 5, 13000},
      {"machine code of a lower minor", {kAllMajor, gpu::kNoArchitectures, 13000}, 8, 9, 13000},
      {"machine code of a higher minor", {kAllMajor, gpu::kNoArchitectures, 13000}, 7, 2, 0},
      {"machine code of another major", {kOldest, gpu::kNoArchitectures, 13000}, 8, 6, 0},
      {"machine code of a newer GPU", {kOldest, gpu::kNoArchitectures, 13000}, 6, 1, 0},
      {"PTX of an older architecture", {gpu::kNoArchitectures, kOldest, 13050}, 12, 0, 13050},
      {"PTX of its own architecture", {gpu::kNoArchitectures, kNewest, 13050}, 12, 0, 13050},
      {"PTX of a newer architecture", {kAllMajor, kNewest, 13050}, 10, 3, 13050},
      {"PTX alone, of a newer architecture", {gpu::kNoArchitectures, kNewest, 13050}, 10, 3, 0},
      {"neither, an older GPU", {kOldest, kOldest, 13000}, 6, 1, 0},
      {"CUDA 12's oldest on Maxwell", {kMaxwell, kMaxwell, 12040}, 5, 2, 12040},
      {"an architecture of its own GPU", {kHopperOnly, kHopperOnly, 12040}, 9, 0, 12040},
      {"an architecture of another GPU", {kHopperOnly, kHopperOnly, 12040}, 10, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gpu::oldestServingCudaVersion(c.code, c.major, c.minor), c.cudaVersion) << c.what;
  }
}

}  // namespace
