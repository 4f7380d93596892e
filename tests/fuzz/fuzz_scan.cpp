// SPDX-License-Identifier: MIT
// libFuzzer target: any argument vector, split at NUL bytes, through the scan.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/escape.hpp"
#include "cli/scan.hpp"

namespace {

bool isValueOption(const std::string& option) {
  return option == "-b" || option == "--blocks" || option == "-t" || option == "--threads";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"gpurand"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  arguments.push_back(current);

  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const cli::Command command =
      cli::scanCommandLine(static_cast<int>(arguments.size()), argv.data());

  if (const auto* generate = std::get_if<cli::Generate>(&command)) {
    if (generate->blockCount <= 0 || generate->threadCount <= 0) __builtin_trap();
  }
  if (const auto* rejected = std::get_if<cli::RejectValue>(&command)) {
    if (!isValueOption(rejected->option) || cli::convertCount(rejected->value)) __builtin_trap();
    // Both are read in place: the option and the argument right after it.
    bool inPlace = false;
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
      inPlace = inPlace || (rejected->option == argv[i] && rejected->value == argv[i + 1]);
    }
    if (!inPlace) __builtin_trap();
    // As the message shows it: one line, with nothing a terminal takes as a control.
    for (const char byte : cli::escapeArgument(rejected->value)) {
      if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) __builtin_trap();
    }
  }
  return 0;
}
