// SPDX-License-Identifier: MIT
#pragma once

#include <cuda_runtime_api.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "generation/cuda_rand_thread.hpp"
#include "tests/stand_in_cuda/stand_in.hpp"

// What the stand-in runtime's entry points share.
namespace stand_in {

// The host body of a device function: one thread, with the launch's argument array.
using HostThread = void (*)(void** arguments, generation::ThreadPosition position);

struct Module {
  int number;
};

struct Function {
  const Module* module;
  const void* hostStub;
  std::string deviceName;
  HostThread body;  // null for a device function that the stand-in cannot run
};

// Device memory: red zones on both sides catch a store outside the allocation, and fresh
// bytes read back as NaN, so that values no kernel wrote cannot pass for numbers.
constexpr std::size_t kRedZoneBytes = 256;
constexpr unsigned char kRedZoneByte = 0xa5;
constexpr unsigned char kUnwrittenByte = 0xff;

struct Allocation {
  int number;
  std::size_t bytes;
  std::unique_ptr<unsigned char[]> memory;  // red zone, the device bytes, red zone
};

struct LaunchConfiguration {
  dim3 grid;
  dim3 block;
  std::size_t sharedMemory;
  cudaStream_t stream;
};

struct State {
  Configuration configuration;
  std::map<std::string, int> callCounts;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Module>> modules;
  int modulesRegistered = 0;
  std::vector<std::unique_ptr<Function>> functions;
  std::map<const unsigned char*, Allocation> allocations;  // by device address
  int allocationsMade = 0;
  std::size_t bytesAllocated = 0;
  std::vector<LaunchConfiguration> pushedConfigurations;
  // A fault of a kernel, as a GPU reports it: at the next synchronous call.
  cudaError_t pendingError = cudaSuccess;
  bool journalIncomplete = false;
};

// Built on first use and never destroyed: modules register from static constructors, before
// anything of ours is sure to exist, and unregister from exit handlers.
State& state();

// The configured answer to this call of `call`, if there is one.
std::optional<cudaError_t> configuredAnswer(const char* call);

// Where memory has run out, the entry is lost and the journal says that some were.
void record(std::string entry) noexcept;

// What an entry point answers: `call`'s result, or `noMemory` where the host's memory ran out
// on the way, for the runtime's calls are C functions and cannot throw.
template <typename Result, typename Call>
Result guarded(Result noMemory, Call call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return noMemory;
  }
}
template <typename Call>
void guarded(Call call) noexcept {
  try {
    call();
  } catch (const std::bad_alloc&) {
  }
}
std::string describeDevicePointer(const void* address);
// The allocation that holds all `bytes` from `address` on, or null.
Allocation* allocationHolding(const void* address, std::size_t bytes);
bool redZonesIntact(const Allocation& allocation);
std::string describeFunction(const void* hostStub);
std::string describeDims(const dim3& dims);
Function* findFunction(const void* hostStub);

// What cudaLaunchKernel does with a function, its configuration and its arguments.
cudaError_t launch(Function* function, const LaunchConfiguration& configuration, void** arguments);

// The host body registered under a device name, or null.
HostThread hostThreadFor(const std::string& deviceName);
std::int32_t readCycleCounter();

// Written when the last module is unregistered, where the environment names a file.
void writeJournal();

}  // namespace stand_in
