// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// XORWOW as cuRAND's device API computes it, for the emulated device: the state that
// curand_init(seed, 0, 0) leaves, the 32-bit draw and curand_uniform_double. Subsequence
// and offset 0 skip nothing, so seeding is all the emulated device needs.
namespace generation::xorwow {

struct State {
  std::uint32_t d;
  std::uint32_t v[5];
};

constexpr State seeded(std::uint64_t seed) {
  const std::uint32_t s0 = static_cast<std::uint32_t>(seed) ^ 0xaad26b49u;
  const std::uint32_t s1 = static_cast<std::uint32_t>(seed >> 32) ^ 0xf7dcefddu;
  const std::uint32_t t0 = 1099087573u * s0;
  const std::uint32_t t1 = 2591861531u * s1;
  return State{6615241u + t1 + t0,
               {123456789u + t0, 362436069u ^ t0, 521288629u + t1, 88675123u ^ t1, 5783321u + t0}};
}

constexpr std::uint32_t next(State& state) {
  const std::uint32_t t = state.v[0] ^ (state.v[0] >> 2);
  state.v[0] = state.v[1];
  state.v[1] = state.v[2];
  state.v[2] = state.v[3];
  state.v[3] = state.v[4];
  state.v[4] = (state.v[4] ^ (state.v[4] << 4)) ^ (t ^ (t << 1));
  state.d += 362437u;
  return state.v[4] + state.d;
}

// 53 random bits from two draws, scaled into (0, 1]: the half-step offset keeps 0 out.
constexpr double uniformDouble(State& state) {
  const std::uint64_t x = next(state);
  const std::uint64_t y = next(state);
  const std::uint64_t z = x ^ (y << 21);
  return static_cast<double>(z) * 0x1p-53 + 0x1p-54;
}

}  // namespace generation::xorwow
