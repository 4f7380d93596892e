// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "cli/command.hpp"

namespace cli {

// strtol in base 10 (leading blanks, one sign, digits up to the first non-digit), accepted
// only when there is a digit and the value fits a signed 32-bit integer.
std::optional<std::int32_t> convertCount(const char* text);

// Reads the arguments left to right; the first of -h, -v, -i ends the scan. It reads them
// where they are and allocates nothing, so no number or length of arguments can make it
// fail.
Command scanCommandLine(int argc, const char* const* argv);

}  // namespace cli
