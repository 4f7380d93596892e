// SPDX-License-Identifier: MIT
// What nvcc's start-up code registered with the runtime before main, in this process,
// which is built of the program's own objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/stand_in_cuda/stand_in.hpp"

namespace {

std::vector<std::string> registrationCalls() {
  std::vector<std::string> calls;
  for (const std::string& entry : stand_in::journal()) {
    if (entry.rfind("__cudaRegister", 0) == 0) calls.push_back(entry);
  }
  return calls;
}

// "__cudaRegisterVar(module, name, bytes, space)" without a size that is not zero.
std::string withoutSize(const std::string& entry) {
  const std::size_t space = entry.rfind(", ");
  if (space == std::string::npos || space == 0) return entry;
  const std::size_t bytes = entry.rfind(", ", space - 1);
  if (bytes == std::string::npos) return entry;
  const std::string size = entry.substr(bytes + 2, space - bytes - 2);
  if (size.empty() || size[0] == '0' || size.find_first_not_of("0123456789") != std::string::npos) {
    return entry;
  }
  return entry.substr(0, bytes) + entry.substr(space);
}

// What the kernel needs registered, in whatever order and beside whatever else a toolkit's
// cuRAND registers: one module, the kernel under its device name, and the tables that
// curand_init's XORWOW reads. The tables' sizes are the toolkit's, so only their presence counts.
TEST(Registration, OneModuleWithTheKernelAndCuRandsTables) {
  const std::vector<std::string> calls = registrationCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "__cudaRegisterFatBinary() = module#1");
  EXPECT_EQ(calls.back(), "__cudaRegisterFatBinaryEnd(module#1)");
  const char* const needed[] = {
      "__cudaRegisterFunction(module#1, _Z8cudaRandPd, -1)",
      "__cudaRegisterVar(module#1, precalc_xorwow_matrix, global)",
      "__cudaRegisterVar(module#1, precalc_xorwow_offset_matrix, global)",
      "__cudaRegisterFatBinaryEnd(module#1)",
  };
  for (const std::string call : needed) {
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const std::string& entry) { return withoutSize(entry) == call; }),
              1)
        << call << " in " << ::testing::PrintToString(calls);
  }
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& entry) {
                            return entry.rfind("__cudaRegisterFatBinary(", 0) == 0;
                          }),
            1)
      << ::testing::PrintToString(calls);
}

}  // namespace
