// SPDX-License-Identifier: MIT
#include "generation/xorwow.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/xorwow_reference.hpp"

namespace {

using tests::bitsOf;

// Seeds a generator with each reference seed and compares its first two draws and its first
// uniform double with the recorded values. The double is compared by its bits, so no rounding
// difference is tolerated.
TEST(Xorwow, MatchesValuesTakenFromCurand) {
  for (const tests::XorwowReference& reference : tests::kXorwowReferences) {
    generation::xorwow::State draws = generation::xorwow::seeded(reference.seed);
    EXPECT_EQ(generation::xorwow::next(draws), reference.firstDraw) << std::hex << reference.seed;
    EXPECT_EQ(generation::xorwow::next(draws), reference.secondDraw) << std::hex << reference.seed;

    // The draws above advanced their state, so the double needs a newly seeded one.
    generation::xorwow::State uniform = generation::xorwow::seeded(reference.seed);
    EXPECT_EQ(bitsOf(generation::xorwow::uniformDouble(uniform)), reference.uniformDoubleBits)
        << std::hex << reference.seed;
  }
}

}  // namespace
