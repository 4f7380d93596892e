// SPDX-License-Identifier: MIT
// The generator's first double for each seed, for bench/quality.py: 64-bit seeds on standard
// input, for each the double of curand_init(seed, 0, 0) and one curand_uniform_double on
// standard output, both in the machine's byte order. The generator is the emulated device's.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "generation/xorwow.hpp"

int main() {
  constexpr std::size_t kChunk = 4096;
  std::uint64_t seeds[kChunk];
  double values[kChunk];
  std::size_t count;
  while ((count = std::fread(seeds, sizeof seeds[0], kChunk, stdin)) > 0) {
    for (std::size_t i = 0; i < count; ++i) {
      generation::xorwow::State state = generation::xorwow::seeded(seeds[i]);
      values[i] = generation::xorwow::uniformDouble(state);
    }
    if (std::fwrite(values, sizeof values[0], count, stdout) != count) return 1;
  }
  return std::ferror(stdin) || std::fflush(stdout) != 0 ? 1 : 0;
}
