// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace tests {

// The cores-per-multiprocessor table as the report documents it, written out for the
// capabilities that the tests ask about: the GPUs that GPGPU-Sim models among them, and each
// major's edges.
struct CoresRow {
  int major;
  int minor;
  std::optional<int> cores;
};

inline constexpr CoresRow kCoresPerMultiprocessorRows[] = {
    {2, 0, 32},           {2, 1, 48},           {2, 2, 32},           {2, -1, 32},
    {3, 0, 192},          {3, 5, 192},          {3, 7, 192},          {5, 0, 128},
    {5, 2, 128},          {6, 0, 64},           {6, 1, 128},          {6, 2, std::nullopt},
    {7, 0, 64},           {7, 2, std::nullopt}, {7, 5, std::nullopt}, {8, 0, std::nullopt},
    {4, 0, std::nullopt}, {1, 3, std::nullopt}, {0, 0, std::nullopt}, {-1, 0, std::nullopt},
    {9, 0, std::nullopt},
};

}  // namespace tests
