// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpu/device_code.hpp"

// A kernel as the platform layer launches it, without knowing what it computes.
namespace gpu {

// A one-dimensional launch: grid (blocks, 1, 1) of blocks (threadsPerBlock, 1, 1).
struct LaunchShape {
  std::uint32_t blocks = 0;
  std::uint32_t threadsPerBlock = 0;
};

// A kernel whose one argument is a buffer of doubles, as each device runs it.
struct Kernel {
  // The host-side stub under which the CUDA runtime registered the kernel; null where the
  // program is built without CUDA.
  const void* hostStub;
  // The whole grid on the host, as the emulated device runs it, into a buffer of
  // bufferElements doubles. False, with nothing stored, where the grid would store outside
  // the buffer.
  bool (*runGridOnHost)(double* buffer, std::size_t bufferElements, LaunchShape shape);
  // What the build carries of it for a GPU; none where the program is built without CUDA.
  DeviceCode deviceCode = {};
};

}  // namespace gpu
