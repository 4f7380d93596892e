// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gpu/platform.hpp"

namespace report {

struct QueryFailure {
  enum class Query { DeviceCount, DeviceProperties };
  Query query;
  int deviceIndex;  // for DeviceProperties
  std::string errorText;
};

// Prints the device count and, for each device in index order, its name, CUDA cores and
// threads per block. A device whose properties cannot be read is left out of the report
// and of its count; what failed is returned.
std::vector<QueryFailure> printDeviceReport(gpu::Platform& platform, std::FILE* out);

}  // namespace report
