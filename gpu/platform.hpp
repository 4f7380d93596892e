#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What the program needs of a CUDA runtime, served by the real runtime or by the
// emulated device. Every call reports a status that carries the runtime's error text.
namespace gpu {

struct Status {
  bool ok = true;
  std::string errorText;

  static Status success() { return {}; }
  static Status failure(std::string text) { return {false, std::move(text)}; }
};

struct DeviceProperties {
  std::string name;
  int major = 0;
  int minor = 0;
  int multiProcessorCount = 0;
  int maxThreadsPerBlock = 0;
};

// A one-dimensional launch: grid (blocks, 1, 1) of blocks (threadsPerBlock, 1, 1).
struct LaunchShape {
  std::uint32_t blocks = 0;
  std::uint32_t threadsPerBlock = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual Status deviceCount(int& count) = 0;
  virtual Status deviceProperties(int index, DeviceProperties& properties) = 0;
  virtual Status allocate(std::size_t bytes, double*& deviceBuffer) = 0;
  // Launches cudaRand on the default stream with deviceBuffer as its one argument.
  virtual Status launchCudaRand(LaunchShape shape, double* deviceBuffer) = 0;
  // Synchronous: returns once the kernel has finished and the values are in hostBuffer.
  virtual Status copyToHost(double* hostBuffer, const double* deviceBuffer, std::size_t bytes) = 0;
  virtual Status release(double* deviceBuffer) = 0;
};

// The real CUDA runtime, or nullptr when the program is built without it.
std::unique_ptr<Platform> makeCudaRuntimePlatform();

// The CUDA runtime when it is built in and reports a device, the emulated device otherwise.
// The entry calls this once, so one process never mixes the two.
std::unique_ptr<Platform> chooseServingPlatform();

}  // namespace gpu
