// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "generation/xorwow.hpp"

namespace tests {

// What the thread of global index `index` stores when the cycle counter reads `counter`:
// curand_uniform_double right after curand_init(counter + index, 0, 0), both terms
// sign-extended. The seed is worked out here rather than by the kernel's own seedFrom, so
// that the tests compare the kernel's seeding with it too.
inline double expectedUniform(std::int32_t counter, std::int32_t index) {
  generation::xorwow::State state =
      generation::xorwow::seeded(static_cast<std::uint64_t>(std::int64_t{counter} + index));
  return generation::xorwow::uniformDouble(state);
}

}  // namespace tests
