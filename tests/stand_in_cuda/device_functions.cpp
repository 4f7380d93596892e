// SPDX-License-Identifier: MIT
// The device functions that the stand-in can run, by the names they are registered under:
// the program's own per-thread code, compiled for the host, with the counter of the stand-in.
#include <string>

#include "tests/stand_in_cuda/state.hpp"
#include "tests/support/fixed_counter_threads.hpp"

namespace stand_in {
namespace {

void cudaRandThread(void** arguments, generation::ThreadPosition position) {
  tests::runEmulatedThreadWithCounter(*static_cast<double**>(arguments[0]), position,
                                      readCycleCounter());
}

}  // namespace

HostThread hostThreadFor(const std::string& deviceName) {
  if (deviceName == "_Z8cudaRandPd") return &cudaRandThread;
  return nullptr;
}

}  // namespace stand_in
