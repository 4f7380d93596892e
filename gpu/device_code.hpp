// SPDX-License-Identifier: MIT
#pragma once

// The device code that a build carries for a kernel, and which drivers run it on which GPU.
namespace gpu {

inline constexpr const char* kNoArchitectures[] = {nullptr};

// As nvcc compiled it: architectures as nvcc names them ("75", "90a"), each list ending with
// nullptr.
struct DeviceCode {
  const char* const* machineCode = kNoArchitectures;  // sm_75, ...
  const char* const* ptx = kNoArchitectures;          // compute_75, ...
  // The toolkit's CUDA version, 1000 × major + 10 × minor, as the runtime encodes it: nvcc
  // writes PTX of its own version's ISA.
  int cudaVersion = 0;
};

// The oldest CUDA version whose driver runs `code` on a GPU of compute capability
// major.minor, or 0 where no driver does. A GPU runs machine code of its own major
// architecture and a minor no higher than its own; a driver compiles PTX of its own CUDA
// version and older, for a GPU of that architecture or later. An architecture with a suffix
// (90a, 100f) is taken for that one GPU alone.
int oldestServingCudaVersion(const DeviceCode& code, int major, int minor);

}  // namespace gpu
