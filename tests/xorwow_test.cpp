// SPDX-License-Identifier: MIT
#include "gpu/xorwow.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/xorwow_reference.hpp"

namespace {

using tests::bitsOf;

TEST(Xorwow, MatchesValuesTakenFromCurand) {
  for (const tests::XorwowReference& reference : tests::kXorwowReferences) {
    gpu::xorwow::State draws = gpu::xorwow::seeded(reference.seed);
    EXPECT_EQ(gpu::xorwow::next(draws), reference.firstDraw) << std::hex << reference.seed;
    EXPECT_EQ(gpu::xorwow::next(draws), reference.secondDraw) << std::hex << reference.seed;

    gpu::xorwow::State uniform = gpu::xorwow::seeded(reference.seed);
    EXPECT_EQ(bitsOf(gpu::xorwow::uniformDouble(uniform)), reference.uniformDoubleBits)
        << std::hex << reference.seed;
  }
}

}  // namespace
