// SPDX-License-Identifier: MIT
#include "tests/fuzz/shown_form.hpp"

#include <cstdio>
#include <optional>
#include <vector>

#include "tests/support/unicode_data.hpp"

namespace fuzz {
namespace {

std::string hex(char32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// The code point that a well-formed UTF-8 sequence at the start of text encodes, and its
// length; nullopt for anything else (a stray continuation byte, an overlong form, a surrogate,
// a value above U+10FFFF, a sequence cut short).
struct Decoded {
  char32_t point;
  std::size_t length;
};
std::optional<Decoded> decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  if ((lead & 0xe0) == 0xc0) {
    length = 2;
    point = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    point = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return std::nullopt;
    point = point << 6 | (byte(i) & 0x3f);
  }
  constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallestOfLength[length] || point > 0x10ffff) return std::nullopt;
  if (point >= 0xd800 && point <= 0xdfff) return std::nullopt;
  return Decoded{point, length};
}

std::optional<char32_t> hexDigits(std::string_view text, std::size_t count) {
  if (text.size() < count) return std::nullopt;
  char32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<char32_t>(digit);
  }
  return value;
}

// One escape at the start of text, which starts after its backslash, as bash's $'...' reads
// it: appends what it stands for to `decoded` and gives its length, or 0 for a form that the
// escape does not write. The \x, \u and \U forms take as many hex digits as bash reads at
// most, so that no character after them can join them.
std::size_t decodeEscape(std::string_view text, std::string& decoded) {
  if (text.empty()) return 0;
  struct Named {
    char letter;
    char byte;
  };
  constexpr Named kNamed[] = {{'a', '\a'}, {'b', '\b'}, {'t', '\t'},   {'n', '\n'}, {'v', '\v'},
                              {'f', '\f'}, {'r', '\r'}, {'e', '\x1b'}, {'\\', '\\'}};
  for (const Named named : kNamed) {
    if (text[0] != named.letter) continue;
    decoded += named.byte;
    return 1;
  }
  struct Form {
    char letter;
    std::size_t digits;
  };
  for (const Form form : {Form{'x', 2}, Form{'u', 4}, Form{'U', 8}}) {
    if (text[0] != form.letter) continue;
    const std::optional<char32_t> value = hexDigits(text.substr(1), form.digits);
    if (!value) return 0;
    if (form.letter == 'x') {
      decoded += static_cast<char>(*value);
    } else {
      if (*value > 0x10ffff || (*value >= 0xd800 && *value <= 0xdfff)) return 0;
      decoded += tests::utf8(*value);
    }
    return 1 + form.digits;
  }
  return 0;
}

}  // namespace

std::string judgeShownForm(std::string_view shown, std::string_view value,
                           const tests::CodePointShowing& showing) {
  std::string decoded;
  // For each byte of decoded, whether an escape gave it.
  std::vector<bool> fromAnEscape;
  for (std::size_t i = 0; i < shown.size();) {
    if (shown[i] == '\\') {
      const std::size_t length = decodeEscape(shown.substr(i + 1), decoded);
      if (length == 0) return "an escape that bash reads otherwise at byte " + std::to_string(i);
      fromAnEscape.resize(decoded.size(), true);
      i += 1 + length;
      continue;
    }
    const std::optional<Decoded> character = decodeUtf8(shown.substr(i));
    if (!character) return "a byte that is no UTF-8 left raw at byte " + std::to_string(i);
    if (showing[character->point] == tests::Showing::Escaped) {
      return "U+" + hex(character->point, 4) + " left raw";
    }
    decoded.append(shown.substr(i, character->length));
    fromAnEscape.resize(decoded.size(), false);
    i += character->length;
  }
  if (decoded != value) return "the shown form does not decode back to the value";
  // The value's characters in the order the escape meets them: one that may be shown is raw.
  for (std::size_t i = 0; i < value.size();) {
    const std::optional<Decoded> character = decodeUtf8(value.substr(i));
    if (!character) {
      ++i;
      continue;
    }
    const bool escaped = fromAnEscape[i];
    if (escaped && character->point != U'\\' && showing[character->point] == tests::Showing::Raw) {
      return "U+" + hex(character->point, 4) + " escaped needlessly";
    }
    i += character->length;
  }
  return "";
}

}  // namespace fuzz
