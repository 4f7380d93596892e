// SPDX-License-Identifier: MIT
#include "cli/escape.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/build_facts.hpp"
#include "tests/support/unicode_data.hpp"

namespace {

TEST(EscapeArgument, ShowsTextAsItIsAndEveryOtherByteAsAnEscape) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abc 123 -+.,", "abc 123 -+.,"},
      {"число «пять»", "число «пять»"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa1", "\xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa1"},
      {"\x1b[31mRED\x1b[0m\nforged line", "\\e[31mRED\\e[0m\\nforged line"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"back\\slash \\n", "back\\\\slash \\\\n"},
      // C1 controls: U+0085 (next line) and U+009B (control sequence introducer).
      {"\xc2\x85\xc2\x9b[2J", "\\xc2\\x85\\xc2\\x9b[2J"},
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
      // Spaces other than U+0020: « 7» would pass for " 7", which the scan takes.
      {"\u00a07", "\\u00A07"},
      {"\u1680\u2000\u200a\u202f\u205f\u3000", "\\u1680\\u2000\\u200A\\u202F\\u205F\\u3000"},
      // Their neighbours are shown as they are: per mille, a combining accent that Russian
      // text in decomposed form holds, the replacement character, private use.
      {"\u2030\u2070\u00a1", "\u2030\u2070\u00a1"},
      {"\u0438\u0306 \ufffd", "\u0438\u0306 \ufffd"},
      {"\U000e1000\U0001d17b\U0010ffff", "\U000e1000\U0001d17b\U0010ffff"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(cli::escapeArgument(text), shown) << ::testing::PrintToString(text);
  }
}

// Each rule of well-formed UTF-8 broken once: every byte of a sequence that breaks one is shown
// as \x, and a byte that starts a sequence of its own is read again from there.
TEST(EscapeArgument, ShowsEachByteOfMalformedUtf8AsAHexEscape) {
  const std::pair<std::string, std::string> cases[] = {
      // Bytes that start no sequence: continuation bytes, the leads of overlong two-byte forms
      // (C0, C1), and leads of forms beyond U+10FFFF (F5 to FF).
      {"\x80\xbf", R"(\x80\xbf)"},
      {"\xc0\x9b\x80\x80", R"(\xc0\x9b\x80\x80)"},
      {"\xc1\xbf", R"(\xc1\xbf)"},
      {"\xf5\x80\x80\x80", R"(\xf5\x80\x80\x80)"},
      {"\xf7\xbf\xbf\xbf \xf8\x88\x80\x80\x80", R"(\xf7\xbf\xbf\xbf \xf8\x88\x80\x80\x80)"},
      {"\xfe\xff\x80\x80\x80", R"(\xfe\xff\x80\x80\x80)"},
      // The second byte no continuation, or past the bound its lead allows.
      {"\xd0"
       "A \xd0\xc0 \xd0\xd0\x90",
       R"(\xd0A \xd0\xc0 \xd0)"
       "\xd0\x90"},
      {"\xe2"
       "A\x80",
       R"(\xe2A\x80)"},
      {"\xf0"
       "A\x80\x80",
       R"(\xf0A\x80\x80)"},
      // The third byte no continuation: an escape sequence behind a cut sequence stays shown.
      {"\xe2\x80\x1b[31mX", R"(\xe2\x80\e[31mX)"},
      {"\xe2\x80\xd0\x90", R"(\xe2\x80)"
                           "\xd0\x90"},
      {"\xf0\x9f"
       "A\x80",
       R"(\xf0\x9fA\x80)"},
      // The fourth byte no continuation.
      {"\xf0\x9f\x98\x1b[2J", R"(\xf0\x9f\x98\e[2J)"},
      {"\xf0\x9f\x98\xc0", R"(\xf0\x9f\x98\xc0)"},
      // Overlong forms, each right below the smallest value of its length, and the smallest
      // values themselves, which are shown.
      {"\xc0\x80 \xc1\xbf", R"(\xc0\x80 \xc1\xbf)"},
      {"\xe0\x80\xaf \xe0\x9f\xbf", R"(\xe0\x80\xaf \xe0\x9f\xbf)"},
      {"\xf0\x80\x80\xaf \xf0\x8f\xbf\xbf", R"(\xf0\x80\x80\xaf \xf0\x8f\xbf\xbf)"},
      {"\xc2\xa1 \xe0\xa0\x80 \xf0\x90\x80\x80", "\xc2\xa1 \xe0\xa0\x80 \xf0\x90\x80\x80"},
      // Surrogates, and their neighbours.
      {"\xed\xa0\x80 \xed\xbf\xbf", R"(\xed\xa0\x80 \xed\xbf\xbf)"},
      {"\xed\x9f\xbf \xee\x80\x80", "\xed\x9f\xbf \xee\x80\x80"},
      // Above U+10FFFF, and U+10FFFF itself.
      {"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      // A sequence cut by the end of the value, or by a character.
      {"\xd1", R"(\xd1)"},
      {"\xe2\x82", R"(\xe2\x82)"},
      {"\xf0\x9f\x98", R"(\xf0\x9f\x98)"},
      {"\xd1 A \xe2\x82", R"(\xd1 A \xe2\x82)"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(cli::escapeArgument(text), shown) << ::testing::PrintToString(text);
  }
}

// The escape of a code point that no line may show raw, as bash's $'...' reads it back: a
// named escape or \x for C0 and DEL, \x for each byte of C1, \u or \U for the rest.
std::string escapedForm(char32_t point) {
  const std::pair<char32_t, const char*> named[] = {
      {0x07, R"(\a)"}, {0x08, R"(\b)"}, {0x09, R"(\t)"}, {0x0a, R"(\n)"},
      {0x0b, R"(\v)"}, {0x0c, R"(\f)"}, {0x0d, R"(\r)"}, {0x1b, R"(\e)"},
  };
  for (const auto& [byte, escape] : named) {
    if (point == byte) return escape;
  }
  char text[24];
  if (point < 0x80) {
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(point));
  } else if (point < 0xa0) {
    std::snprintf(text, sizeof text, "\\xc2\\x%02x", static_cast<unsigned>(point));
  } else if (point <= 0xffff) {
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(point));
  } else {
    std::snprintf(text, sizeof text, "\\U%08X", static_cast<unsigned>(point));
  }
  return text;
}

// Every code point but U+0000, which no argument holds, and the surrogates, which UTF-8 does
// not encode: escaped exactly where Unicode's data says that no line may show it raw.
TEST(EscapeArgument, EscapesExactlyTheCodePointsThatNoLineMayShowRaw) {
  if (std::string(tests::build::kUnicodeData).empty()) {
    GTEST_SKIP() << "Unicode's character data is missing (Debian: unicode-data)";
  }
  std::string problem;
  const std::optional<tests::CodePointShowing> showing =
      tests::readCodePointShowing(tests::build::kUnicodeData, problem);
  ASSERT_TRUE(showing) << problem;
  std::size_t wrong = 0;
  std::string firstWrong;
  for (char32_t point = 1; point <= 0x10ffff; ++point) {
    if (point >= 0xd800 && point <= 0xdfff) continue;
    const std::string raw = tests::utf8(point);
    const std::string shown = cli::escapeArgument(raw);
    const tests::Showing how = (*showing)[point];
    const bool right = point == U'\\'               ? shown == R"(\\)"
                       : how == tests::Showing::Raw ? shown == raw
                       : how == tests::Showing::Escaped
                           ? shown == escapedForm(point)
                           : shown == raw || shown == escapedForm(point);
    if (right) continue;
    if (++wrong <= 10) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
      firstWrong += std::string("\n  ") + name + " shown as " + shown;
    }
  }
  EXPECT_EQ(wrong, 0u) << "the first of them:" << firstWrong;
}

}  // namespace
