// SPDX-License-Identifier: MIT
#include "cli/scan.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace cli {
namespace {

bool isOption(const char* argument, const char* shortForm, const char* longForm) {
  return std::strcmp(argument, shortForm) == 0 || std::strcmp(argument, longForm) == 0;
}

}  // namespace

std::optional<std::int32_t> convertCount(const char* text) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it; without this an ERANGE left by an earlier
  // call would reject a good number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // end stays at text when there is no digit, as in "" or "abc", while "12abc" passes as 12. Where
  // long has 64 bits, 2147483648 raises no ERANGE and only the limits reject it.
  if (end == text || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

Command scanCommandLine(int argc, const char* const* argv) {
  // Without even the program name there is nothing to scan either.
  if (argc <= 1) return ShowUsage{};

  // Zero also stands for "not given", so "-b 0" and a missing -b end alike in
  // ReportMissingArguments. A repeated option overwrites the earlier value.
  std::int32_t blockCount = 0;
  std::int32_t threadCount = 0;

  for (int cursor = 1; cursor < argc; ++cursor) {
    const char* argument = argv[cursor];
    if (isOption(argument, "-h", "--help")) return ShowManual{};
    if (isOption(argument, "-v", "--version")) return ShowVersion{};

    const bool isBlocks = isOption(argument, "-b", "--blocks");
    const bool isThreads = isOption(argument, "-t", "--threads");
    // As the last argument, -b or -t has no value and is passed over like an unknown argument: "-b
    // 4 -t" leaves threadCount at 0.
    if ((isBlocks || isThreads) && cursor + 1 < argc) {
      // The next argument is taken whatever it looks like: "-b -h" rejects "-h" as a value rather
      // than showing the manual.
      const char* value = argv[++cursor];
      const std::optional<std::int32_t> count = convertCount(value);
      if (!count) return RejectValue{argument, value};
      (isBlocks ? blockCount : threadCount) = *count;
      continue;
    }
    if (isOption(argument, "-i", "--info")) return ShowDeviceReport{};
  }

  if (blockCount <= 0 || threadCount <= 0) return ReportMissingArguments{};
  return Generate{blockCount, threadCount};
}

}  // namespace cli
