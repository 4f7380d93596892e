// SPDX-License-Identifier: MIT
#include "generation/emulated_clock.hpp"

#if defined(__x86_64__)
#include <x86intrin.h>
#else
#include <ctime>
#endif

namespace generation {

// Each counter here is readable from user space and costs a few cycles; only the fallback
// goes through the C library.
std::uint32_t emulatedClock() {
#if defined(__x86_64__)
  return static_cast<std::uint32_t>(__rdtsc());  // the time-stamp counter
#elif defined(__aarch64__)
  std::uint64_t ticks;
  asm volatile("mrs %0, cntvct_el0" : "=r"(ticks));  // the virtual counter
  return static_cast<std::uint32_t>(ticks);
#elif defined(__powerpc64__)
  return static_cast<std::uint32_t>(__builtin_ppc_get_timebase());
#elif defined(__riscv) && __riscv_xlen == 64
  std::uint64_t ticks;
  asm volatile("rdtime %0" : "=r"(ticks));
  return static_cast<std::uint32_t>(ticks);
#else
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                                    static_cast<std::uint64_t>(now.tv_nsec));
#endif
}

}  // namespace generation
