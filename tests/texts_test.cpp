// SPDX-License-Identifier: MIT
// The usage text and the manual, byte for byte, through a pipe and through a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/build_facts.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using tests::Locale;
using tests::readFile;
using tests::runGpurand;

// Checks the texts gpurand prints against fixture files loaded before the tests run. One test
// compares whole outputs for several argument lists in both locales, through a pipe and through a
// scratch file; the other measures where the option descriptions begin.
const std::string kUsage = readFile(std::string(tests::build::kFixtures) + "/usage.txt");
const std::string kManual = readFile(std::string(tests::build::kFixtures) + "/manual.txt");

struct Text {
  std::vector<std::string> arguments;
  const std::string& expected;
};

TEST(Texts, UsageAndManualAreExactThroughAPipeAndAFile) {
  // readFile() gives an empty string for a missing fixture, which would otherwise match a program
  // that prints nothing.
  ASSERT_FALSE(kUsage.empty());
  ASSERT_FALSE(kManual.empty());
  const tests::ScratchFolder scratch;
  const std::string file = scratch.file("text.txt");
  const Text texts[] = {
      {{}, kUsage},
      {{"-h"}, kManual},
      {{"--help"}, kManual},
      {{"-b", "2", "-t", "4", "-h", "-v"}, kManual},
      {{"stray", "--help", "-i"}, kManual},
  };
  for (const Text& text : texts) {
    for (const Locale locale : {Locale::C, Locale::Russian}) {
      const std::string shown = ::testing::PrintToString(text.arguments);
      const tests::ProgramResult piped = runGpurand(text.arguments, locale);
      EXPECT_EQ(piped.out, text.expected) << shown;
      EXPECT_EQ(piped.err, "") << shown;
      EXPECT_EQ(piped.exitStatus, 0) << shown;

      // Each run truncates the same file, so no earlier text remains in it.
      const tests::ProgramResult filed = runGpurand(text.arguments, locale, file);
      EXPECT_EQ(filed.out, text.expected) << shown << " to a file";
    }
  }
}

// Characters, not bytes: every Cyrillic letter is one character of two bytes.
std::size_t characterColumn(const std::string& line, std::size_t bytePosition) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < bytePosition; ++i) {
    // UTF-8 continuation bytes look like 10xxxxxx and are not counted: after one two-byte letter,
    // byte position 2 is column 2.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

TEST(Texts, OptionDescriptionsStartAtCharacterEighteen) {
  const tests::ProgramResult usage = runGpurand({});
  std::size_t optionLines = 0;
  for (const std::string& line : tests::lines(usage.out)) {
    const std::size_t description = line.find(" -- ");
    if (line.rfind("-", 0) != 0 || description == std::string::npos) continue;
    ++optionLines;
    // The + 1 steps over the space, so the column is that of the first dash.
    EXPECT_EQ(characterColumn(line, description + 1), 18u) << line;
  }
  // Without this count, output with no option lines would pass.
  EXPECT_EQ(optionLines, 10u);
}

}  // namespace
