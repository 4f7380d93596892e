// SPDX-License-Identifier: MIT
#include "report/cores_per_multiprocessor.hpp"

namespace report {

// Looks the count up by major version, consulting minor only where it matters: 2.1 gives 48 and
// any other 2.x 32, while 6.2 gives nullopt.
std::optional<int> coresPerMultiprocessor(int major, int minor) {
  switch (major) {
    case 2:
      return minor == 1 ? 48 : 32;
    case 3:
      return 192;
    case 5:
      return 128;
    case 6:
      if (minor == 0) return 64;
      if (minor == 1) return 128;
      return std::nullopt;
    case 7:
      if (minor == 0) return 64;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace report
