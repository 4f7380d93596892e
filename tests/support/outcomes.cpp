// SPDX-License-Identifier: MIT
#include "tests/support/outcomes.hpp"

#include "tests/build_facts.hpp"
#include "tests/support/expected_messages.hpp"

namespace tests {

namespace {

const std::string kVersionLine = "v" + std::string(build::kVersion) + "\n";

}  // namespace

std::vector<ExpectedOutcome> expectedOutcomes(const DeviceTexts& device) {
  std::vector<ExpectedOutcome> outcomes = {
      {{"-v"}, kVersionLine, "", 0},
      {{"--version", "-b", "x"}, kVersionLine, "", 0},
      {{"word"}, expected::kMissingArguments, "", 0},
      {{"-b", "2"}, expected::kMissingArguments, "", 0},
      {{"-b", "0", "-t", "0"}, expected::kMissingArguments, "", 0},
      {{"-b", "0", "-t", "4"}, expected::kMissingArguments, "", 0},
      {{"-b", "abc", "-t", "4"}, "", expected::rejectedValue("-b", "abc"), 2},
      {{"-t", "-h"}, "", expected::rejectedValue("-t", "-h"), 2},
      {{"-b", "\x1b[31mRED\x1b[0m\nforged line", "-t", "1"},
       "",
       expected::rejectedValue("-b", "\\e[31mRED\\e[0m\\nforged line"),
       2},
      // A right-to-left override would reverse the rest of the line on a bidi terminal.
      {{"-b", "\u202e12345", "-t", "2"}, "", expected::rejectedValue("-b", "\\u202E12345"), 2},
      // A space other than U+0020 before the digits: « 7» would pass for " 7", which is taken.
      {{"-t", "1", "-b", "\u00a07"}, "", expected::rejectedValue("-b", "\\u00A07"), 2},
      {{"--blocks", "99999999999"}, "", expected::rejectedValue("--blocks", "99999999999"), 2},
      // Every GPU since compute capability 2.0 takes at most 1024 threads a block.
      {{"-b", "1", "-t", "1025"}, "", expected::kLaunchRefused, 1},
  };
  if (device.report) {
    outcomes.push_back({{"-b", "2", "-t", "4", "-i"}, *device.report, device.reportErr, 0});
    outcomes.push_back({{"-i", "-h"}, *device.report, device.reportErr, 0});
  }
  if (device.hugeBlockErr) {
    outcomes.push_back({{"-b", "1", "-t", "2147483647"}, "", *device.hugeBlockErr, 1});
  }
  return outcomes;
}

}  // namespace tests
