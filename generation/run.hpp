// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "gpu/platform.hpp"

namespace generation {

enum class Step { HostAllocation, DeviceAllocation, Launch, CopyBack };

struct Failure {
  Step step;
  const char* errorText;  // the platform's, which lives as long as the program
};

// Launches cudaRand on blockCount blocks of threadCount threads and, on success, hands back
// in `values` the buffer's first threadCount elements as the device copied them back, where
// the kernel stores the values of global indices 0 to threadCount - 1. Both counts must be
// positive. Whatever it allocated on the device is released on every path.
std::optional<Failure> generateValues(gpu::Platform& platform, std::int32_t blockCount,
                                      std::int32_t threadCount, std::unique_ptr<double[]>& values);

// One value a line, "%f" in the current locale, no line feed after the last; nothing more
// once a write to out has failed.
void printValues(std::FILE* out, const double* values, std::size_t count);

// The whole run: nothing is printed unless the launch and the copy back succeeded.
std::optional<Failure> runGeneration(gpu::Platform& platform, std::int32_t blockCount,
                                     std::int32_t threadCount, std::FILE* out);

}  // namespace generation
