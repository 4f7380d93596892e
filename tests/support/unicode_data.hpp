// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tests {

// How a terminal line may show a code point, as Unicode's own data files give it.
enum class Showing : unsigned char {
  // The controls (general category Cc: C0, DEL, C1), the format characters (Cf), the line and
  // paragraph separators (Zl, Zp), the spaces other than U+0020 (Zs) and the default-ignorable
  // code points: never raw.
  Escaped,
  // Every other code point, assigned or not: raw, for an escape would hide what a terminal
  // shows.
  Raw,
  // Assigned by a later Unicode than the escape's 15.1, which it cannot know, or unassigned in
  // data older than 15.0, which cannot tell: either form. Unicode 15.1 added nothing that must
  // be escaped, so the data of 15.0 judges it as well.
  Newer,
};

// Indexed by code point, U+0000 to U+10FFFF.
using CodePointShowing = std::vector<Showing>;

// Reads UnicodeData.txt, DerivedCoreProperties.txt and DerivedAge.txt from folder; nullopt and why
// in `problem` where they cannot be read.
std::optional<CodePointShowing> readCodePointShowing(const std::string& folder,
                                                     std::string& problem);

// The UTF-8 bytes of a scalar value (no surrogate, at most U+10FFFF).
std::string utf8(char32_t point);

}  // namespace tests
