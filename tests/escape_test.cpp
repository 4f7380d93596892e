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

// What a terminal shows as nothing, or lets reorder or break the line, would make the message
// lie about the value: a reversed line, «7» for a value that is more than 7, a forged line.
TEST(EscapeArgument, ShowsCharactersWithoutAGlyphAsCodePointEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      // Bidirectional embeddings, overrides, isolates and marks.
      {"\u202a\u202b\u202c\u202d\u202e", "\\u202A\\u202B\\u202C\\u202D\\u202E"},
      {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
      {"\u200e\u200f\u061c", "\\u200E\\u200F\\u061C"},
      {"\u202e12345", "\\u202E12345"},
      // Zero-width characters, the soft hyphen and the byte order mark around a digit.
      {"7\u00ad", "7\\u00AD"},
      {"\u200b7\u200c\u200d", "\\u200B7\\u200C\\u200D"},
      {"\u20607\u2064", "\\u20607\\u2064"},
      {"\ufeff7", "\\uFEFF7"},
      // Line and paragraph separators.
      {"1\u20282\u20293", "1\\u20282\\u20293"},
      // Variation selectors, a Hangul filler, the combining grapheme joiner, an Arabic number
      // sign that spans the digits after it.
      {"7\ufe0f7\U000e0100", "7\\uFE0F7\\U000E0100"},
      {"\u3164\u034f\u0600", "\\u3164\\u034F\\u0600"},
      // Tags and a reserved default-ignorable code point, beyond the Basic Multilingual Plane.
      {"\U000e0001\U000e0041\U000e0fff", "\\U000E0001\\U000E0041\\U000E0FFF"},
      // Their neighbours are shown as they are: spaces, per mille, a combining accent that
      // Russian text in decomposed form holds, the replacement character.
      {"\u200a\u2030\u2070", "\u200a\u2030\u2070"},
      {"\u0438\u0306 \ufffd \u00a0", "\u0438\u0306 \ufffd \u00a0"},
      {"\U000e1000\U0001d17b", "\U000e1000\U0001d17b"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(cli::escapeArgument(text), shown) << ::testing::PrintToString(text);
  }
}

}  // namespace
