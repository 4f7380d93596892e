// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A CUDA runtime of our own for tests: linked in place of NVIDIA's, it offers the devices
// and gives the answers that a test sets, records every call, and runs a launched kernel on the
// host. A test in the same process sets it up through configure(); a program started by
// a test reads the same settings from the environment (see parseConfiguration). Like a C
// runtime it throws nothing: where the host's memory runs out, a call answers
// cudaErrorMemoryAllocation, and a registration that cannot be recorded is lost.
namespace stand_in {

struct Device {
  std::string name;
  int major = 0;
  int minor = 0;
  int multiProcessorCount = 0;
  int maxThreadsPerBlock = 0;
  std::size_t totalGlobalMem = std::size_t{8} << 30;
};

// The nth call (counting from 1) of the runtime function `call` answers `error`, even
// cudaSuccess where the stand-in would answer otherwise.
struct Answer {
  std::string call;
  int nth = 1;
  int error = 0;
};

struct Configuration {
  std::vector<Device> devices;
  std::vector<Answer> answers;
  // What every thread reads as its cycle counter; a running clock's reading when unset.
  std::optional<std::int32_t> counter;
  // What cudaDriverGetVersion and cudaRuntimeGetVersion give, 1000 × major + 10 × minor:
  // both the toolkit's own unless set; a driver's 0 means that no driver could be loaded.
  std::optional<int> driverVersion;
  std::optional<int> runtimeVersion;
};

// Lines of the form
//   device <major>.<minor> <multiprocessors> <max threads per block> <name to the line's end>
//   answer <call> <nth> <error code>
//   counter <signed 32-bit reading>
//   driver <version>
//   runtime <version>
// as GPURAND_STAND_IN holds them for a program started by a test. A program that unregisters
// its last module writes the journal, one call a line, to the file that
// GPURAND_STAND_IN_JOURNAL names, followed by "live allocations: <count>".
Configuration parseConfiguration(const std::string& text);

// Replaces the settings in force, and starts counting calls for the answers afresh.
void configure(Configuration configuration);

// Every call so far, as "name(arguments) = result", in order. Device memory is shown as
// "device#<allocation>+<offset>", modules as "module#<n>", kernels by their device names.
const std::vector<std::string>& journal();

std::size_t liveAllocations();

}  // namespace stand_in
