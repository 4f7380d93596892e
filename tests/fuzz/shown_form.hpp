// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "tests/support/unicode_data.hpp"

namespace fuzz {

// What is wrong with `shown` as the one-line form of `value` in bash's $'...' escapes: a byte
// that is no well-formed UTF-8, a code point that must be escaped left raw, a character that
// may be shown raw escaped, an escape that bash would read otherwise, or a form that does not
// decode back to value's exact bytes. Empty where nothing is.
std::string judgeShownForm(std::string_view shown, std::string_view value,
                           const tests::CodePointShowing& showing);

}  // namespace fuzz
