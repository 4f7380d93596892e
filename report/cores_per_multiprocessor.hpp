// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace report {

// CUDA cores in one multiprocessor of compute capability (major, minor); none for the
// capabilities that the report does not know.
std::optional<int> coresPerMultiprocessor(int major, int minor);

}  // namespace report
