// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "tests/fuzz/unicode_data.hpp"

namespace fuzz {

// What is wrong with `shown` as the one-line form of `value` in bash's $'...' escapes: a byte
// that is no well-formed UTF-8, a code point of `unshown` left raw, an escape that bash would
// read otherwise, or a form that does not decode back to value's exact bytes. Empty where
// nothing is.
std::string judgeShownForm(std::string_view shown, std::string_view value,
                           const UnshownCodePoints& unshown);

}  // namespace fuzz
