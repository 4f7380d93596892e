// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>

// Taken once from cuRAND's device header on the host: curand_init(seed, 0, 0), then two
// curand() draws, and the curand_uniform_double() of a fresh state, as IEEE bits.
namespace tests {

struct XorwowReference {
  std::uint64_t seed;
  std::uint32_t firstDraw;
  std::uint32_t secondDraw;
  std::uint64_t uniformDoubleBits;
};

inline std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline constexpr XorwowReference kXorwowReferences[] = {
    {0x0000000000000000ull, 0xbd7f03b6u, 0x703e556du, 0x3fdc0f9421be076dull},
    {0x0000000000000001ull, 0xacbf08dcu, 0xb9784ebfu, 0x3fe72f097b5f08dcull},
    {0x0000000000000008ull, 0x131295a0u, 0x9c36da51u, 0x3fe386db593295a0ull},
    {0x00000000000004d2ull, 0x253d5e15u, 0x6f558604u, 0x3fdbd561cb7abc2bull},
    {0x0000000080000000ull, 0x9d7f03b6u, 0x703e556du, 0x3fdc0f9461be076dull},
    {0xffffffff80000000ull, 0x4fde81fdu, 0x229dd3b4u, 0x3fc14ee8e57a07f6ull},
    {0xffffffff00000000ull, 0x6fde81fdu, 0x229dd3b4u, 0x3fc14ee8657a07f6ull},
    {0xffffffffffffffffull, 0x31fd1ba4u, 0xdd2e08a0u, 0x3feba5c125fd1ba4ull},
    {0x123456789abcdef0ull, 0x27556bc2u, 0x645b34e5u, 0x3fd916cd77ead785ull},
    {0x000000007fffffffull, 0x1f9d9d5du, 0x2ace8a59u, 0x3fc5674552f67576ull},
};

}  // namespace tests
