// SPDX-License-Identifier: MIT
// The reader of Unicode's character data, on a few lines of it.
#include "tests/support/unicode_data.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace {

using tests::Showing;

// The three files, with DerivedAge.txt's lines after those of U+0041, U+200B and U+E0001.
void writeData(const tests::ScratchFolder& folder, const std::string& moreAges) {
  std::ofstream(folder.file("UnicodeData.txt")) << "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;;\n"
                                                   "200B;ZERO WIDTH SPACE;Cf;0;BN;;;;;N;;;;;\n";
  std::ofstream(folder.file("DerivedCoreProperties.txt"))
      << "E0001         ; Default_Ignorable_Code_Point # Cf       LANGUAGE TAG\n"
         "E0002..E001F  ; Default_Ignorable_Code_Point # Cn  [30] <reserved-E0002>..\n";
  std::ofstream(folder.file("DerivedAge.txt")) << "# DerivedAge\n"
                                                  "0041          ; 1.1 #       LATIN CAPITAL A\n"
                                                  "200B          ; 1.1 #       ZERO WIDTH SPACE\n"
                                                  "E0001         ; 3.1 #       LANGUAGE TAG\n"
                                               << moreAges;
}

// A code point that data of 13.0 leaves unassigned is not judged: a later Unicode before the
// escape's may have assigned it. Data of 15.0 judges it, as the escape's 15.1 added nothing
// that must be escaped.
TEST(UnicodeData, UnassignedCodePointsAreJudgedOnlyByDataAsNewAsTheEscapes) {
  struct Case {
    const char* data;
    std::string moreAges;
    char32_t point;
    Showing showing;
  };
  const std::string unicode13 = "1FAD7         ; 13.0 #       TEAPOT\n";
  const std::string unicode15 = unicode13 + "1FAE8         ; 15.0 #       SHAKING FACE\n";
  const std::string unicode16 = unicode15 + "1FAE9         ; 16.0 #       FACE WITH BAGS\n";
  const Case cases[] = {
      {"13.0", unicode13, U'A', Showing::Raw},      {"13.0", unicode13, 0x200b, Showing::Escaped},
      {"13.0", unicode13, 0x1f6d8, Showing::Newer}, {"13.0", unicode13, 0xe0002, Showing::Escaped},
      {"15.0", unicode15, 0x1f6d8, Showing::Raw},   {"15.0", unicode15, 0xe0002, Showing::Escaped},
      {"16.0", unicode16, 0x1f6d8, Showing::Raw},   {"16.0", unicode16, 0x1fae9, Showing::Newer},
  };
  for (const Case& c : cases) {
    const tests::ScratchFolder folder;
    writeData(folder, c.moreAges);
    std::string problem;
    const std::optional<tests::CodePointShowing> showing =
        tests::readCodePointShowing(folder.path(), problem);
    ASSERT_TRUE(showing) << problem;
    EXPECT_EQ((*showing)[c.point], c.showing)
        << "U+" << std::hex << static_cast<unsigned>(c.point) << " in data of " << c.data;
  }
}

}  // namespace
