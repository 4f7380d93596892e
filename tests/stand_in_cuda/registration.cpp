// SPDX-License-Identifier: MIT
// The start-up registration that nvcc generates for every CUDA source, and its undoing at
// exit. The generated code declares these itself; they have no public header.
#include <cuda_runtime_api.h>

#include <algorithm>
#include <string>

#include "tests/stand_in_cuda/state.hpp"

namespace {

using stand_in::state;

// The handle of a module whose registration memory could not hold: what is registered under
// it is lost, so a launch of its kernels fails as that of an unregistered one.
stand_in::Module lostModule{0};

std::string moduleName(void** handle) {
  return "module#" + std::to_string(reinterpret_cast<stand_in::Module*>(handle)->number);
}

}  // namespace

extern "C" {

void** __cudaRegisterFatBinary(void* /*fatCubin*/) {
  return stand_in::guarded(reinterpret_cast<void**>(&lostModule), [] {
    stand_in::State& s = state();
    auto module = std::make_unique<stand_in::Module>(stand_in::Module{s.modulesRegistered + 1});
    void** handle = reinterpret_cast<void**>(module.get());
    std::string entry = "__cudaRegisterFatBinary() = " + moduleName(handle);
    s.modules.push_back(std::move(module));
    ++s.modulesRegistered;
    stand_in::record(std::move(entry));
    return handle;
  });
}

void __cudaRegisterFatBinaryEnd(void** handle) {
  stand_in::guarded(
      [&] { stand_in::record("__cudaRegisterFatBinaryEnd(" + moduleName(handle) + ")"); });
}

void __cudaRegisterFunction(void** handle, const char* hostStub, char* /*deviceFunction*/,
                            const char* deviceName, int threadLimit, uint3* /*threadIndex*/,
                            uint3* /*blockIndex*/, dim3* /*blockSize*/, dim3* /*gridSize*/,
                            int* /*warpSize*/) {
  stand_in::guarded([&] {
    if (reinterpret_cast<stand_in::Module*>(handle) == &lostModule) return;
    std::string entry = "__cudaRegisterFunction(" + moduleName(handle) + ", " + deviceName + ", " +
                        std::to_string(threadLimit) + ")";
    state().functions.push_back(std::make_unique<stand_in::Function>(
        stand_in::Function{reinterpret_cast<stand_in::Module*>(handle), hostStub, deviceName,
                           stand_in::hostThreadFor(deviceName)}));
    stand_in::record(std::move(entry));
  });
}

void __cudaRegisterVar(void** handle, char* /*hostVariable*/, char* /*deviceAddress*/,
                       const char* deviceName, int /*external*/, std::size_t bytes, int constant,
                       int /*global*/) {
  stand_in::guarded([&] {
    stand_in::record("__cudaRegisterVar(" + moduleName(handle) + ", " + deviceName + ", " +
                     std::to_string(bytes) + ", " + (constant ? "constant" : "global") + ")");
  });
}

char __cudaInitModule(void** handle) {
  stand_in::guarded([&] { stand_in::record("__cudaInitModule(" + moduleName(handle) + ")"); });
  return 1;
}

void __cudaUnregisterFatBinary(void** handle) {
  stand_in::guarded([&] {
    stand_in::State& s = state();
    stand_in::record("__cudaUnregisterFatBinary(" + moduleName(handle) + ")");
    const auto* module = reinterpret_cast<stand_in::Module*>(handle);
    const auto registered = std::find_if(s.modules.begin(), s.modules.end(),
                                         [module](const auto& m) { return m.get() == module; });
    if (registered == s.modules.end()) return;
    s.functions.erase(std::remove_if(s.functions.begin(), s.functions.end(),
                                     [module](const auto& f) { return f->module == module; }),
                      s.functions.end());
    s.modules.erase(registered);
    if (s.modules.empty()) stand_in::writeJournal();
  });
}

}  // extern "C"
