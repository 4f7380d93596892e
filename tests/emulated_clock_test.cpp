// SPDX-License-Identifier: MIT
#include "generation/emulated_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Each architecture reads a counter of its own, and must be let read it from user space;
// a counter that stood still would give every run the same seeds.
TEST(EmulatedClock, MovesOnAsTimePasses) {
  const std::uint32_t before = generation::emulatedClock();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_NE(generation::emulatedClock(), before);
}

}  // namespace
