// SPDX-License-Identifier: MIT
#include "cli/escape.hpp"

namespace cli {
namespace {

unsigned char byteAt(std::string_view text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

// The length of the well-formed UTF-8 sequence that starts text, or 0: no overlong form, no
// surrogate, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text) {
  const unsigned char lead = byteAt(text, 0);
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) secondLow = 0xa0;
    if (lead == 0xed) secondHigh = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) secondLow = 0x90;
    if (lead == 0xf4) secondHigh = 0x8f;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byteAt(text, 1) < secondLow || byteAt(text, 1) > secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byteAt(text, i) & 0xc0) != 0x80) return 0;
  }
  return length;
}

const char* namedEscape(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case 0x1b:
      return "\\e";
    case '\\':
      return "\\\\";
  }
  return nullptr;
}

void appendHexEscape(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0f];
}

char32_t codePoint(std::string_view sequence) {
  if (sequence.size() == 1) return byteAt(sequence, 0);
  constexpr unsigned char kLeadBits[] = {0, 0, 0x1f, 0x0f, 0x07};
  char32_t point = byteAt(sequence, 0) & kLeadBits[sequence.size()];
  for (std::size_t i = 1; i < sequence.size(); ++i)
    point = point << 6 | (byteAt(sequence, i) & 0x3f);
  return point;
}

// Characters that have no glyph of their own, as Unicode 15.1 assigns them: the format
// characters (general category Cf: the bidirectional controls, which reorder the rest of a
// terminal's line, the zero-width characters, the soft hyphen, the byte order mark, the tags),
// the line and paragraph separators (Zl, Zp), which break the line, and the other
// default-ignorable code points, which a terminal shows as nothing (variation selectors,
// Hangul fillers, the combining grapheme joiner, and the ranges kept for more of them). The
// space characters other than U+0020 (Zs) join them: shown raw, « 7» with a no-break space
// could not be told from " 7", a value that the program takes.
struct CodePointRange {
  char32_t first;
  char32_t last;
};
constexpr CodePointRange kShownAsNothing[] = {
    {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},
    {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool isShownAsNothing(char32_t point) {
  for (const CodePointRange& range : kShownAsNothing) {
    if (point < range.first) return false;
    if (point <= range.last) return true;
  }
  return false;
}

// As bash's $'...' writes a code point: \u and four hex digits, or \U and eight.
void appendCodePointEscape(std::string& out, char32_t point) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const int digits = point > 0xFFFF ? 8 : 4;
  out += point > 0xFFFF ? "\\U" : "\\u";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[point >> shift & 0xf];
}

}  // namespace

std::string escapeArgument(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = byteAt(text, i);
    if (byte < 0x80) {
      if (const char* escape = namedEscape(byte)) {
        shown += escape;
      } else if (byte < 0x20 || byte == 0x7f) {
        appendHexEscape(shown, byte);
      } else {
        shown += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text.substr(i));
    // U+0080 to U+009F: terminals take some of them as controls, as they do C0.
    const bool isC1Control = length == 2 && byte == 0xc2 && byteAt(text, i + 1) < 0xa0;
    if (length == 0) {
      appendHexEscape(shown, byte);
      ++i;
    } else if (isC1Control) {
      appendHexEscape(shown, byte);
      appendHexEscape(shown, byteAt(text, i + 1));
      i += length;
    } else if (const char32_t point = codePoint(text.substr(i, length)); isShownAsNothing(point)) {
      appendCodePointEscape(shown, point);
      i += length;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

}  // namespace cli
