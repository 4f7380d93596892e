// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <vector>

#include "gpu/platform.hpp"

namespace report {

// A device whose properties could not be read.
struct QueryFailure {
  int deviceIndex;
  const char* errorText;
};

// Prints the device count, as the platform gave it when it was chosen to serve, and for each
// device in index order its name, CUDA cores and threads per block. A device whose
// properties cannot be read is left out of the lines that follow the count; what failed is
// returned. Nothing more is printed once a write to out has failed.
std::vector<QueryFailure> printDeviceReport(gpu::Platform& platform, int deviceCount,
                                            std::FILE* out);

}  // namespace report
