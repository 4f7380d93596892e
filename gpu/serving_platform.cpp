// SPDX-License-Identifier: MIT
#include "gpu/serving_platform.hpp"

#include "gpu/emulated_platform.hpp"

namespace gpu {

ServingPlatform chooseServingPlatform(const Kernel& kernel) {
  ServingPlatform serving;
  if (std::optional<CudaRuntimeDevices> cuda = queryCudaRuntimeDevices(kernel)) {
    if (cuda->platform) {
      serving.platform = std::move(cuda->platform);
      serving.deviceCount = cuda->count;
      return serving;
    }
    // Stays empty in a build without the runtime, where there is no reason to record.
    serving.cudaUnavailable = cuda->unavailable;
  }
  serving.platform = std::make_unique<EmulatedPlatform>();
  // The status can go unread: the emulated device sets the count to 1 and succeeds.
  serving.platform->deviceCount(serving.deviceCount);
  return serving;
}

}  // namespace gpu
