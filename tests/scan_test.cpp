// SPDX-License-Identifier: MIT
#include "cli/scan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a command into one line of text, so that a table row can state the outcome and its values
// as a single string.
std::string describe(const cli::Command& command) {
  // There is one overload for each outcome and no catch-all, so std::visit does not compile with
  // an outcome that none of them accepts.
  struct Describer {
    std::string operator()(const cli::ShowUsage&) const { return "usage"; }
    std::string operator()(const cli::ShowManual&) const { return "manual"; }
    std::string operator()(const cli::ShowVersion&) const { return "version"; }
    std::string operator()(const cli::ShowDeviceReport&) const { return "report"; }
    std::string operator()(const cli::ReportMissingArguments&) const { return "missing"; }
    // Blocks come first whatever the order on the command line, which is why "-t 4 -b 2" is
    // expected as "generate 2 4".
    std::string operator()(const cli::Generate& g) const {
      return "generate " + std::to_string(g.blockCount) + " " + std::to_string(g.threadCount);
    }
    // The brackets make an empty value visible, as in "reject -b []".
    std::string operator()(const cli::RejectValue& r) const {
      return std::string("reject ") + r.option + " [" + r.value + "]";
    }
  };
  return std::visit(Describer{}, command);
}

// Builds an argument vector as main receives it: the program's name in front and a null pointer
// after the last argument.
std::string scan(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "gpurand");
  std::vector<const char*> argv;
  // The pointers refer to the strings in `arguments`, so the name has to be inserted before this
  // loop: a later insertion could move the strings and leave the pointers dangling.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // The count includes the program's name but not the closing null pointer. The command is
  // described while the argument strings are still alive.
  return describe(cli::scanCommandLine(static_cast<int>(arguments.size()), argv.data()));
}

struct ScanCase {
  std::vector<std::string> arguments;
  std::string expected;
};

TEST(Scan, ChoosesTheOutcomeOfEachCommandLine) {
  // The last of repeated options wins, and a final -b without a value leaves the earlier one in
  // force. Of -h, -v and -i the first one met decides. Zero and negative counts convert, so they
  // end as "missing" and not as "reject"; "0x10" does too, since its conversion stops after the 0.
  const ScanCase cases[] = {
      {{}, "usage"},
      {{"word"}, "missing"},
      {{""}, "missing"},
      {{"-b", "2", "-t", "4"}, "generate 2 4"},
      {{"--blocks", "2", "--threads", "4"}, "generate 2 4"},
      {{"-t", "4", "-b", "2"}, "generate 2 4"},
      {{"-b", "2", "--threads", "4"}, "generate 2 4"},
      {{"-b", "2", "-b", "3", "-t", "1"}, "generate 3 1"},
      {{"-b", "2", "-t", "4", "-b"}, "generate 2 4"},
      {{"-b", "2"}, "missing"},
      {{"-b", "0", "-t", "4"}, "missing"},
      {{"-b", "2", "-t", "-1"}, "missing"},
      {{"-b", "-5", "-t", "4"}, "missing"},
      {{"-b", "2", "-t", "4", "-v"}, "version"},
      {{"-v", "-h"}, "version"},
      {{"-h", "-v"}, "manual"},
      {{"--help"}, "manual"},
      {{"--version"}, "version"},
      {{"--info"}, "report"},
      {{"-i", "-b", "2", "-t", "4"}, "report"},
      {{"-b", "2", "-t", "4", "-i"}, "report"},
      {{"-i", "-h"}, "report"},
      {{"-b", "+7", "-t", "1"}, "generate 7 1"},
      {{"-b", " \t\n\v\f\r7", "-t", "1"}, "generate 7 1"},
      {{"-b", "7x", "-t", "1"}, "generate 7 1"},
      {{"-b", "010", "-t", "1"}, "generate 10 1"},
      {{"-b", "0x10", "-t", "1"}, "missing"},
      {{"-b2", "-t", "4"}, "missing"},
      {{"--blocks=2", "-t", "4"}, "missing"},
      {{"-B", "2", "-t", "4"}, "missing"},
      {{"-b", "2147483647", "-t", "1024"}, "generate 2147483647 1024"},
      // A value position is never an option, and a failed conversion ends the scan.
      {{"-t", "-h"}, "reject -t [-h]"},
      {{"-b", "-i"}, "reject -b [-i]"},
      {{"-b", "-t", "4"}, "reject -b [-t]"},
      {{"--blocks", "abc", "-h"}, "reject --blocks [abc]"},
      {{"-b", "", "-t", "4"}, "reject -b []"},
      {{"-b", "99999999999", "-t", "4"}, "reject -b [99999999999]"},
      {{"-b", "2", "--threads", "2147483648"}, "reject --threads [2147483648]"},
  };
  for (const ScanCase& c : cases) {
    std::ostringstream shown;
    for (const std::string& argument : c.arguments) shown << '[' << argument << "] ";
    EXPECT_EQ(scan(c.arguments), c.expected) << "arguments: " << shown.str();
  }
}

TEST(Scan, AnEmptyArgumentVectorShowsTheUsage) {
  // A caller may pass a count of zero, and then there is not even a program name to step over.
  const char* argv[] = {nullptr};
  EXPECT_EQ(describe(cli::scanCommandLine(0, argv)), "usage");
}

TEST(ConvertCount, FollowsStrtolInBaseTenWithinThirtyTwoBits) {
  // An empty optional means that no digit was found or that the number does not fit 32 bits. Where
  // long has 64 bits, 2147483648 passes strtol and needs a range check of its own, while
  // 99999999999999999999 overflows strtol itself. The lowest value is written as a subtraction
  // because 2147483648 does not fit an int literal.
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"12abc", 12},
      {"3.5", 3},
      {"7  ", 7},
      {"  -7", -7},
      {"+7", 7},
      {"010", 10},
      {"0x10", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"-t", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(cli::convertCount(text.c_str()), expected) << "text: [" << text << "]";
  }
}

}  // namespace
