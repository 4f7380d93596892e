// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace cli {

// An argument as it may be shown on one line of a terminal: printable ASCII and well-formed
// UTF-8 text as they are; control characters (C0, DEL, C1), bytes that are no UTF-8, the
// backslash, and characters that a terminal shows as nothing or that reorder or break the
// line (bidirectional controls, zero-width characters, line separators), and the spaces
// other than U+0020, as the escapes of bash's $'...' (\e, \n, \x7f, \\, \u202E, \u00A0), so
// that the line shows exactly what was given and cannot move the cursor, colour, reorder or
// forge a line, nor pass a rejected value off as one that would be taken.
std::string escapeArgument(std::string_view text);

}  // namespace cli
