// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <variant>

// The one outcome that the command line asks for.
namespace cli {

struct ShowUsage {};
struct ShowManual {};
struct ShowVersion {};
struct ShowDeviceReport {};
struct ReportMissingArguments {};
struct Generate {
  std::int32_t blockCount;
  std::int32_t threadCount;
};
// A value of -b/-t that is no signed 32-bit decimal number; both as the user gave them.
// They point into the argument vector, which outlives every use of a command.
struct RejectValue {
  const char* option;
  const char* value;
};

using Command = std::variant<ShowUsage, ShowManual, ShowVersion, ShowDeviceReport,
                             ReportMissingArguments, Generate, RejectValue>;

}  // namespace cli
