// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace cli {

// An argument as it may be shown on one line of a terminal: printable ASCII and well-formed
// UTF-8 text as they are; control characters (C0, DEL, C1), bytes that are no UTF-8 and the
// backslash as the escapes of bash's $'...' (\e, \n, \x7f, \\), so that the line shows
// exactly which bytes were given and cannot move the cursor, colour or forge a line.
std::string escapeArgument(std::string_view text);

}  // namespace cli
