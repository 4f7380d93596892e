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
  // Every other assigned character: raw, for an escape would hide a character that shows.
  Raw,
  // Neither assigned nor default-ignorable in these files: an escape made for a later Unicode
  // than theirs may escape it or not.
  Unassigned,
};

// Indexed by code point, U+0000 to U+10FFFF.
using CodePointShowing = std::vector<Showing>;

// Reads UnicodeData.txt and DerivedCoreProperties.txt from folder; nullopt and why in
// `problem` where they cannot be read.
std::optional<CodePointShowing> readCodePointShowing(const std::string& folder,
                                                     std::string& problem);

}  // namespace tests
