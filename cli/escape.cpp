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
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

}  // namespace cli
