// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tests {

// The text with every digit a 0: for output whose numbers change from run to run where
// their digits do not matter.
inline std::string withoutDigits(std::string text) {
  for (char& c : text) {
    if (c >= '0' && c <= '9') c = '0';
  }
  return text;
}

}  // namespace tests
