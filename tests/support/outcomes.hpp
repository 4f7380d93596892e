// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.hpp"

// The program's outcomes, one table for every device that a test run has: the emulated
// device, the stand-in runtime's, a GPU or the simulator. Each device adds its own texts; the
// messages are those of tests/support/expected_messages.hpp.
namespace tests {

// What a device prints where devices differ; a text not known here leaves out the outcomes
// that show it.
struct DeviceTexts {
  std::optional<std::string> report;        // -i
  std::string reportErr;                    // -i, on standard error
  std::optional<std::string> hugeBlockErr;  // -b 1 -t 2147483647
};

struct ExpectedOutcome {
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

// The outcomes that every device gives, and those of the device's own texts that are known.
std::vector<ExpectedOutcome> expectedOutcomes(const DeviceTexts& device);

// The one body that every device's outcomes run under, in each of the locales.
inline void expectOutcomes(const Program& program, const DeviceTexts& device,
                           const std::vector<Locale>& locales) {
  for (const Locale locale : locales) {
    for (const ExpectedOutcome& c : expectedOutcomes(device)) {
      const ProgramResult result = run(program, c.arguments, locale);
      const std::string shown = ::testing::PrintToString(c.arguments) +
                                (locale == Locale::C ? " in C" : " in ru_RU.UTF-8");
      EXPECT_EQ(result.out, c.out) << shown;
      EXPECT_EQ(result.err, c.err) << shown;
      EXPECT_EQ(result.exitStatus, c.status) << shown;
    }
  }
}

}  // namespace tests
