// SPDX-License-Identifier: MIT
#include "tests/stand_in_cuda/state.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>

namespace stand_in {
namespace {

// Small grids run every thread, so that a thread storing outside the buffer meets a red
// zone; larger ones run this many threads' worth of leading blocks and the last block.
constexpr std::uint64_t kThreadsRunInFull = std::uint64_t{1} << 20;

// An unset variable gives the default configuration, while text that parseConfiguration rejects
// makes this throw std::invalid_argument.
Configuration configurationFromEnvironment() {
  const char* text = std::getenv("GPURAND_STAND_IN");
  return text == nullptr ? Configuration{} : parseConfiguration(text);
}

bool configurationFits(const LaunchConfiguration& launch, const Device& device) {
  const dim3& grid = launch.grid;
  const dim3& block = launch.block;
  // Widened to 64 bits before multiplying, so large x and y cannot wrap the product; the
  // per-dimension limits below reject what z could still push over. A zero in any dimension makes
  // the product 0, which fails `threads >= 1`.
  const std::uint64_t threads = std::uint64_t{block.x} * block.y * block.z;
  return grid.x >= 1 && grid.x <= 2147483647u && grid.y >= 1 && grid.y <= 65535 && grid.z >= 1 &&
         grid.z <= 65535 && threads >= 1 &&
         threads <= static_cast<std::uint64_t>(device.maxThreadsPerBlock) && block.x <= 1024 &&
         block.y <= 1024 && block.z <= 64;
}

// Threads run one after another on the calling host thread, so a body cannot wait for a later
// thread of its block.
void runBlock(HostThread body, void** arguments, std::uint32_t block, std::uint32_t blockSize) {
  for (std::uint32_t thread = 0; thread < blockSize; ++thread) {
    body(arguments, {block, blockSize, thread});
  }
}

}  // namespace

State& state() {
  // The initialiser runs once even when first calls race, and the pointer is published only after
  // the configuration is in place. Nothing called from the lambda may call state(), since
  // re-entering a static's initialisation is undefined.
  static State* const instance = [] {
    auto* fresh = new State;
    fresh->configuration = configurationFromEnvironment();
    return fresh;
  }();
  return *instance;
}

// Reads one directive a line and skips blank lines. Device and answer lines add up in order; for
// counter, driver and runtime the last line wins.
Configuration parseConfiguration(const std::string& text) {
  Configuration configuration;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string directive;
    if (!(words >> directive)) continue;
    if (directive == "device") {
      Device device;
      // `point` takes the separator in the capability: "device 8.6 28 1024 Some GPU" gives major
      // 8, minor 6, 28 multiprocessors and 1024 threads a block.
      char point = 0;
      words >> device.major >> point >> device.minor >> device.multiProcessorCount >>
          device.maxThreadsPerBlock;
      // Drops the single separator after the thread limit, so that getline takes the rest of the
      // line as the name, spaces included.
      words.get();
      std::getline(words, device.name);
      if (!words && !words.eof()) throw std::invalid_argument("stand-in: bad line: " + line);
      configuration.devices.push_back(device);
    } else if (directive == "answer") {
      Answer answer;
      if (!(words >> answer.call >> answer.nth >> answer.error)) {
        throw std::invalid_argument("stand-in: bad line: " + line);
      }
      configuration.answers.push_back(answer);
    } else if (directive == "counter") {
      std::int32_t counter;
      if (!(words >> counter)) throw std::invalid_argument("stand-in: bad line: " + line);
      configuration.counter = counter;
    } else if (directive == "driver" || directive == "runtime") {
      int version;
      if (!(words >> version)) throw std::invalid_argument("stand-in: bad line: " + line);
      (directive == "driver" ? configuration.driverVersion : configuration.runtimeVersion) =
          version;
    } else {
      throw std::invalid_argument("stand-in: unknown directive: " + line);
    }
  }
  return configuration;
}

void configure(Configuration configuration) {
  state().configuration = std::move(configuration);
  // Counting restarts with the new configuration, so an answer's `nth` is relative to this call;
  // the journal and the allocations carry over.
  state().callCounts.clear();
}

const std::vector<std::string>& journal() { return state().journal; }

std::size_t liveAllocations() { return state().allocations.size(); }

std::optional<cudaError_t> configuredAnswer(const char* call) {
  State& s = state();
  // A missing entry starts at 0, so the first call is number 1. Calls without an answer count too:
  // an answer with nth 3 fires on the third call of that name. Where two answers match, the
  // earlier line wins.
  const int nth = ++s.callCounts[call];
  for (const Answer& answer : s.configuration.answers) {
    if (answer.call == call && answer.nth == nth) return static_cast<cudaError_t>(answer.error);
  }
  return std::nullopt;
}

void record(std::string entry) noexcept {
  // Stays null if state() itself runs out of memory, in which case there is no flag to set.
  State* s = nullptr;
  try {
    s = &state();
    if (entry.empty()) throw std::bad_alloc();  // what memory could not hold
    s->journal.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    if (s != nullptr) s->journalIncomplete = true;
  }
}

Allocation* allocationHolding(const void* address, std::size_t bytes) {
  const auto* byte = static_cast<const unsigned char*>(address);
  auto& allocations = state().allocations;
  // upper_bound finds the first allocation that starts beyond the address, so only the one before
  // it can hold the address.
  auto after = allocations.upper_bound(byte);
  if (after == allocations.begin()) return nullptr;
  Allocation& allocation = std::prev(after)->second;
  const std::size_t offset = static_cast<std::size_t>(byte - std::prev(after)->first);
  // Comparing the offset first keeps the subtraction from wrapping. In a 64-byte allocation, 8
  // bytes from offset 60 are refused because only 4 remain; 0 bytes from offset 64, the end, are
  // accepted.
  if (offset > allocation.bytes || bytes > allocation.bytes - offset) return nullptr;
  return &allocation;
}

std::string describeDevicePointer(const void* address) {
  if (address == nullptr) return "null";
  const auto* byte = static_cast<const unsigned char*>(address);
  auto& allocations = state().allocations;
  auto after = allocations.upper_bound(byte);
  if (after != allocations.begin()) {
    const auto& [start, allocation] = *std::prev(after);
    const auto offset = static_cast<std::size_t>(byte - start);
    // Strictly less, unlike allocationHolding: the address just past the end reads as "host", as
    // do addresses in a red zone. Offset 16 in allocation 3 reads "device#3+16".
    if (offset < allocation.bytes) {
      return "device#" + std::to_string(allocation.number) + "+" + std::to_string(offset);
    }
  }
  return "host";
}

bool redZonesIntact(const Allocation& allocation) {
  const unsigned char* before = allocation.memory.get();
  // For 100 device bytes the second zone starts at 256 + 100 = 356 from the start of the memory.
  const unsigned char* after = before + kRedZoneBytes + allocation.bytes;
  const auto intact = [](const unsigned char* zone) {
    return std::all_of(zone, zone + kRedZoneBytes,
                       [](unsigned char byte) { return byte == kRedZoneByte; });
  };
  return intact(before) && intact(after);
}

// The state keeps ownership. Each Function has its own heap block, so the pointer survives growth
// of the vector but not removal of the entry.
Function* findFunction(const void* hostStub) {
  for (const auto& function : state().functions) {
    if (function->hostStub == hostStub) return function.get();
  }
  return nullptr;
}

std::string describeFunction(const void* hostStub) {
  const Function* function = findFunction(hostStub);
  return function == nullptr ? "unregistered" : function->deviceName;
}

std::string describeDims(const dim3& dims) {
  return "(" + std::to_string(dims.x) + "," + std::to_string(dims.y) + "," +
         std::to_string(dims.z) + ")";
}

std::int32_t readCycleCounter() {
  if (const auto fixed = state().configuration.counter) return *fixed;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Keeps the low 32 bits of the nanosecond count, so the reading wraps about every 4.29 seconds
  // and can be negative: 3000000000 becomes -1294967296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

cudaError_t launch(Function* function, const LaunchConfiguration& configuration, void** arguments) {
  State& s = state();
  if (s.configuration.devices.empty()) return cudaErrorNoDevice;
  if (function == nullptr || function->body == nullptr) return cudaErrorInvalidDeviceFunction;
  if (!configurationFits(configuration, s.configuration.devices.front()) ||
      configuration.sharedMemory > 48 * 1024) {
    return cudaErrorInvalidConfiguration;
  }
  // Its kernels take one pointer: one to memory the stand-in did not hand out faults.
  if (allocationHolding(*static_cast<void**>(arguments[0]), 0) == nullptr) {
    // The launch itself still succeeds; the fault waits in pendingError, and no thread runs.
    s.pendingError = cudaErrorIllegalAddress;
    return cudaSuccess;
  }
  // One-dimensional kernels only: y and z are 1 in every launch the program makes.
  const std::uint32_t blocks = configuration.grid.x;
  const std::uint32_t blockSize = configuration.block.x;
  const std::uint64_t threads = std::uint64_t{blocks} * blockSize;
  // With 4096 blocks of 1024 threads, 4194304 exceeds 1048576, so blocks 0 to 1023 run here and
  // block 4095 below.
  const std::uint32_t leading = threads <= kThreadsRunInFull
                                    ? blocks
                                    : static_cast<std::uint32_t>(kThreadsRunInFull / blockSize);
  for (std::uint32_t block = 0; block < leading; ++block) {
    runBlock(function->body, arguments, block, blockSize);
  }
  // When the grid was cut, `leading` is below `blocks`, so the last block never runs twice.
  if (leading < blocks) runBlock(function->body, arguments, blocks - 1, blockSize);

  // Goes through every allocation without stopping at the first damaged one, since a stray store
  // may land beside a buffer other than the one launched on.
  for (const auto& [start, allocation] : s.allocations) {
    if (!redZonesIntact(allocation)) {
      record("red zone of device#" + std::to_string(allocation.number) + " overwritten");
      s.pendingError = cudaErrorIllegalAddress;
    }
  }
  return cudaSuccess;
}

void writeJournal() {
  const char* path = std::getenv("GPURAND_STAND_IN_JOURNAL");
  if (path == nullptr) return;
  std::ofstream file(path);
  // Entries come first in the order recorded, then the notice of lost ones, then the count of
  // allocations still live at this moment.
  for (const std::string& entry : state().journal) file << entry << '\n';
  if (state().journalIncomplete) file << "entries lost: memory ran out\n";
  file << "live allocations: " << state().allocations.size() << '\n';
}

}  // namespace stand_in
