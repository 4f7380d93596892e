// What nvcc's start-up code registered with the runtime before main, in this process,
// which is built of the program's own objects.
#include <gtest/gtest.h>

#include <regex>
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

TEST(Registration, OneModuleWithTheKernelAndCuRandsTables) {
  const std::vector<std::string> calls = registrationCalls();
  ASSERT_EQ(calls.size(), 12u) << ::testing::PrintToString(calls);
  EXPECT_EQ(calls.front(), "__cudaRegisterFatBinary() = module#1");
  EXPECT_EQ(calls[1], "__cudaRegisterFunction(module#1, _Z8cudaRandPd, -1)");

  // The tables' sizes are those of the toolkit's cuRAND.
  const std::regex variable(R"(__cudaRegisterVar\(module#1, (\w+), [1-9][0-9]*, (\w+)\))");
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
    std::smatch match;
    ASSERT_TRUE(std::regex_match(calls[2 + i], match, variable)) << calls[2 + i];
    EXPECT_EQ(match[1], tables[i].first);
    EXPECT_EQ(match[2], tables[i].second) << tables[i].first;
  }
  EXPECT_EQ(calls.back(), "__cudaRegisterFatBinaryEnd(module#1)");
}

}  // namespace
