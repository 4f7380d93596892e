// SPDX-License-Identifier: MIT
// The start-up registration that nvcc generates for every CUDA source, and its undoing at
// exit. The generated code declares these itself; they have no public header.
#include <cuda_runtime_api.h>

#include <algorithm>
#include <string>

#include "tests/stand_in_cuda/state.hpp"

namespace {

using stand_in::state;

std::string moduleName(void** handle) {
  return "module#" + std::to_string(reinterpret_cast<stand_in::Module*>(handle)->number);
}

}  // namespace

extern "C" {

void** __cudaRegisterFatBinary(void* /*fatCubin*/) {
  stand_in::State& s = state();
  s.modules.push_back(std::make_unique<stand_in::Module>(stand_in::Module{++s.modulesRegistered}));
  void** handle = reinterpret_cast<void**>(s.modules.back().get());
  stand_in::record("__cudaRegisterFatBinary() = " + moduleName(handle));
  return handle;
}

void __cudaRegisterFatBinaryEnd(void** handle) {
  stand_in::record("__cudaRegisterFatBinaryEnd(" + moduleName(handle) + ")");
}

void __cudaRegisterFunction(void** handle, const char* hostStub, char* /*deviceFunction*/,
                            const char* deviceName, int threadLimit, uint3* /*threadIndex*/,
                            uint3* /*blockIndex*/, dim3* /*blockSize*/, dim3* /*gridSize*/,
                            int* /*warpSize*/) {
  state().functions.push_back(std::make_unique<stand_in::Function>(
      stand_in::Function{reinterpret_cast<stand_in::Module*>(handle), hostStub, deviceName,
                         stand_in::hostThreadFor(deviceName)}));
  stand_in::record("__cudaRegisterFunction(" + moduleName(handle) + ", " + deviceName + ", " +
                   std::to_string(threadLimit) + ")");
}

void __cudaRegisterVar(void** handle, char* /*hostVariable*/, char* /*deviceAddress*/,
                       const char* deviceName, int /*external*/, std::size_t bytes, int constant,
                       int /*global*/) {
  stand_in::record("__cudaRegisterVar(" + moduleName(handle) + ", " + deviceName + ", " +
                   std::to_string(bytes) + ", " + (constant ? "constant" : "global") + ")");
}

char __cudaInitModule(void** handle) {
  stand_in::record("__cudaInitModule(" + moduleName(handle) + ")");
  return 1;
}

void __cudaUnregisterFatBinary(void** handle) {
  stand_in::State& s = state();
  stand_in::record("__cudaUnregisterFatBinary(" + moduleName(handle) + ")");
  const auto* module = reinterpret_cast<stand_in::Module*>(handle);
  s.functions.erase(std::remove_if(s.functions.begin(), s.functions.end(),
                                   [module](const auto& f) { return f->module == module; }),
                    s.functions.end());
  s.modules.erase(std::find_if(s.modules.begin(), s.modules.end(),
                               [module](const auto& m) { return m.get() == module; }));
  if (s.modules.empty()) stand_in::writeJournal();
}

}  // extern "C"
