// SPDX-License-Identifier: MIT
#include "gpu/emulated_platform.hpp"
#include "gpu/platform.hpp"

namespace gpu {

ServingPlatform chooseServingPlatform() {
  ServingPlatform serving;
  if (std::unique_ptr<Platform> cuda = makeCudaRuntimePlatform()) {
    // Without a driver, with one too old for the runtime, or without a device, the runtime
    // answers with an error rather than with zero devices.
    int count = 0;
    const Status status = cuda->deviceCount(count);
    if (status.ok && count > 0) {
      serving.platform = std::move(cuda);
      return serving;
    }
    serving.cudaUnavailable = CudaUnavailable{status.ok ? std::string() : status.errorText};
  }
  serving.platform = std::make_unique<EmulatedPlatform>();
  return serving;
}

}  // namespace gpu
