// SPDX-License-Identifier: MIT
// Compares our XORWOW with cuRAND's own device header, compiled here for the host.
#include <cuda_runtime_api.h>
#include <curand_kernel.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "generation/cuda_rand_thread.hpp"
#include "generation/xorwow.hpp"
#include "tests/build_facts.hpp"
#include "tests/support/xorwow_reference.hpp"

namespace {

using tests::bitsOf;

std::vector<std::uint64_t> seedsToCompare() {
  std::vector<std::uint64_t> seeds;
  // What the kernel's seed formula gives at its edges.
  const std::int32_t counters[] = {0, 5, -1, INT32_MIN, INT32_MAX, 123456789};
  const std::int32_t indices[] = {0, 1, 3, 1023, INT32_MAX, -1};
  for (const std::int32_t counter : counters) {
    for (const std::int32_t index : indices) seeds.push_back(generation::seedFrom(counter, index));
  }
  for (const tests::XorwowReference& reference : tests::kXorwowReferences) {
    seeds.push_back(reference.seed);
  }
  std::mt19937_64 pick(20261218);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t any = pick();
    seeds.push_back(any);
    seeds.push_back(any | 0xffffffff00000000ull);  // a counter reading with its top bit set
    seeds.push_back(any & 0xffffffffull);
  }
  return seeds;
}

// Another toolkit's headers earlier on the include path would make this a comparison with
// the wrong cuRAND.
TEST(CurandHeader, ComesWithTheToolkitInUse) {
  EXPECT_EQ(CUDART_VERSION / 1000, tests::build::kCudaToolkitMajor);
  EXPECT_EQ(CUDART_VERSION % 1000 / 10, tests::build::kCudaToolkitMinor);
}

TEST(CurandHeader, DrawsAndUniformDoublesAgreeBitForBit) {
  for (const std::uint64_t seed : seedsToCompare()) {
    curandStateXORWOW theirs;
    curand_init(seed, 0, 0, &theirs);
    generation::xorwow::State ours = generation::xorwow::seeded(seed);
    ASSERT_EQ(bitsOf(generation::xorwow::uniformDouble(ours)),
              bitsOf(curand_uniform_double(&theirs)))
        << std::hex << "seed 0x" << seed;
    for (int draw = 0; draw < 8; ++draw) {
      ASSERT_EQ(generation::xorwow::next(ours), curand(&theirs))
          << std::hex << "seed 0x" << seed << " draw " << draw;
    }
  }
}

TEST(CurandHeader, ReferenceTableStillHolds) {
  for (const tests::XorwowReference& reference : tests::kXorwowReferences) {
    curandStateXORWOW state;
    curand_init(reference.seed, 0, 0, &state);
    EXPECT_EQ(curand(&state), reference.firstDraw);
    EXPECT_EQ(curand(&state), reference.secondDraw);
    curand_init(reference.seed, 0, 0, &state);
    EXPECT_EQ(bitsOf(curand_uniform_double(&state)), reference.uniformDoubleBits);
  }
}

}  // namespace
