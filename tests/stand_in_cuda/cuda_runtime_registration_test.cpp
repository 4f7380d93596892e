// SPDX-License-Identifier: MIT
// What nvcc's start-up code registered with the runtime before main, in this process,
// which is built of the program's own objects.
#include <gtest/gtest.h>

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

TEST(Registration, OneModuleWithTheKernelAndCuRandsTables) {
  const std::vector<std::string> calls = registrationCalls();
  ASSERT_EQ(calls.size(), 12u) << ::testing::PrintToString(calls);
  EXPECT_EQ(calls.front(), "__cudaRegisterFatBinary() = module#1");
  EXPECT_EQ(calls[1], "__cudaRegisterFunction(module#1, _Z8cudaRandPd, -1)");

  // The tables' sizes are those of the toolkit's cuRAND, so only their presence is checked.
  const std::pair<const char*, const char*> tables[] = {
      {"precalc_xorwow_matrix", "global"},
      {"precalc_xorwow_offset_matrix", "global"},
      {"mrg32k3aM1", "global"},
      {"mrg32k3aM2", "global"},
      {"mrg32k3aM1SubSeq", "global"},
      {"mrg32k3aM2SubSeq", "global"},
      {"mrg32k3aM1Seq", "global"},
      {"mrg32k3aM2Seq", "global"},
      {"__cr_lgamma_table", "constant"},
  };
  for (std::size_t i = 0; i < std::size(tables); ++i) {
    const auto& [name, space] = tables[i];
    EXPECT_EQ(withoutSize(calls[2 + i]),
              std::string("__cudaRegisterVar(module#1, ") + name + ", " + space + ")");
  }
  EXPECT_EQ(calls.back(), "__cudaRegisterFatBinaryEnd(module#1)");
}

}  // namespace
