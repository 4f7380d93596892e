// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace generation {

// The emulated device's %clock: the low 32 bits of the CPU's own cheapest counter. Its
// rate is the architecture's, so two threads in a row may read the same value.
std::uint32_t emulatedClock();

}  // namespace generation
