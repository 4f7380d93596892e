// The device functions that the stand-in can run, by the names they are registered under:
// the program's own per-thread code, compiled for the host, with the counter of the stand-in.
#include <cstdint>
#include <string>

#include "generation/cuda_rand_thread.hpp"
#include "gpu/xorwow.hpp"
#include "tests/stand_in_cuda/state.hpp"

namespace stand_in {
namespace {

struct StandInServices {
  using State = gpu::xorwow::State;
  static std::int32_t readCycleCounter() { return stand_in::readCycleCounter(); }
  static void seed(std::uint64_t seed, State* state) { *state = gpu::xorwow::seeded(seed); }
  static double uniformDouble(State* state) { return gpu::xorwow::uniformDouble(*state); }
};

void cudaRandThread(void** arguments, gpu::ThreadPosition position) {
  generation::runCudaRandThread<StandInServices>(*static_cast<double**>(arguments[0]), position);
}

}  // namespace

HostThread hostThreadFor(const std::string& deviceName) {
  if (deviceName == "_Z8cudaRandPd") return &cudaRandThread;
  return nullptr;
}

}  // namespace stand_in
