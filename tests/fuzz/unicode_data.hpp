// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fuzz {

// For every code point, whether a terminal line must never show it raw: the controls (general
// category Cc: C0, DEL, C1), the format characters (Cf), the line and paragraph separators (Zl,
// Zp) and the default-ignorable code points, as Unicode's own data files give them.
using UnshownCodePoints = std::vector<bool>;

// Reads UnicodeData.txt and DerivedCoreProperties.txt from folder; nullopt and why in
// `problem` where they cannot be read.
std::optional<UnshownCodePoints> readUnshownCodePoints(const std::string& folder,
                                                       std::string& problem);

}  // namespace fuzz
