#include "cli/scan.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

namespace cli {

std::optional<std::int32_t> convertCount(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

Command scanCommandLine(int argc, const char* const* argv) {
  // Without even the program name there is nothing to scan either.
  if (argc <= 1) return ShowUsage{};

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::int32_t blockCount = 0;
  std::int32_t threadCount = 0;

  for (std::size_t cursor = 0; cursor < arguments.size(); ++cursor) {
    const std::string& argument = arguments[cursor];
    if (argument == "-h" || argument == "--help") return ShowManual{};
    if (argument == "-v" || argument == "--version") return ShowVersion{};

    const bool isBlocks = argument == "-b" || argument == "--blocks";
    const bool isThreads = argument == "-t" || argument == "--threads";
    if ((isBlocks || isThreads) && cursor + 1 < arguments.size()) {
      const std::string& value = arguments[++cursor];
      const std::optional<std::int32_t> count = convertCount(value);
      if (!count) return RejectValue{argument, value};
      (isBlocks ? blockCount : threadCount) = *count;
      continue;
    }
    if (argument == "-i" || argument == "--info") return ShowDeviceReport{};
  }

  if (blockCount <= 0 || threadCount <= 0) return ReportMissingArguments{};
  return Generate{blockCount, threadCount};
}

}  // namespace cli
