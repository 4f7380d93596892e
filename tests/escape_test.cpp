// SPDX-License-Identifier: MIT
#include "cli/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeArgument, ShowsTextAsItIsAndEveryOtherByteAsAnEscape) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abc 123 -+.,", "abc 123 -+.,"},
      {"число «пять»", "число «пять»"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0", "\xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
      {"\x1b[31mRED\x1b[0m\nforged line", "\\e[31mRED\\e[0m\\nforged line"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"back\\slash \\n", "back\\\\slash \\\\n"},
      // C1 controls: U+0085 (next line) and U+009B (control sequence introducer).
      {"\xc2\x85\xc2\x9b[2J", "\\xc2\\x85\\xc2\\x9b[2J"},
      // No UTF-8: stray continuation, overlong forms, surrogate, beyond U+10FFFF, cut off.
      {"\x80\xbf", "\\x80\\xbf"},
      {"\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80 \xf8\xff", "\\xf4\\x90\\x80\\x80 \\xf8\\xff"},
      {"\xd1", "\\xd1"},
      {"\xd1 A \xe2\x82", "\\xd1 A \\xe2\\x82"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(cli::escapeArgument(text), shown) << ::testing::PrintToString(text);
  }
}

}  // namespace
