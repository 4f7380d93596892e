// SPDX-License-Identifier: MIT
#include "gpu/device_code.hpp"

#include <cstdlib>

namespace gpu {
namespace {

// "86" as 86, "90a" as 90 and specific.
struct Architecture {
  long number;
  bool specific;
};

Architecture parsed(const char* name) {
  char* end = nullptr;
  const long number = std::strtol(name, &end, 10);
  // The parse stops at the first non-digit, so a suffix leaves end short of the terminator: at the
  // "a" of "90a".
  return {number, *end != '\0'};
}

bool runsMachineCode(const char* name, int major, int minor) {
  const Architecture architecture = parsed(name);
  if (architecture.specific) return architecture.number == 10 * major + minor;
  // The last digit is the minor: 86 splits into 8 and 6, so it runs on 8.6 and 8.9 but not on 8.0
  // or 9.0.
  return architecture.number / 10 == major && architecture.number % 10 <= minor;
}

bool compilesPtx(const char* name, int major, int minor) {
  const Architecture architecture = parsed(name);
  if (architecture.specific) return architecture.number == 10 * major + minor;
  // Unlike machine code, PTX crosses majors: 75 compiles for 8.6, since 75 <= 86, but not for 7.0.
  return architecture.number <= 10 * major + minor;
}

}  // namespace

int oldestServingCudaVersion(const DeviceCode& code, int major, int minor) {
  for (const char* const* name = code.machineCode; *name != nullptr; ++name) {
    if (runsMachineCode(*name, major, minor)) return code.cudaVersion;
  }
  for (const char* const* name = code.ptx; *name != nullptr; ++name) {
    if (compilesPtx(*name, major, minor)) return code.cudaVersion;
  }
  return 0;
}

}  // namespace gpu
