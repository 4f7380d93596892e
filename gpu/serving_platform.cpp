#include "gpu/emulated_platform.hpp"
#include "gpu/platform.hpp"

namespace gpu {

std::unique_ptr<Platform> chooseServingPlatform() {
  if (std::unique_ptr<Platform> cuda = makeCudaRuntimePlatform()) {
    // Without a driver the runtime answers with an error rather than with zero devices.
    int count = 0;
    if (cuda->deviceCount(count).ok && count > 0) return cuda;
  }
  return std::make_unique<EmulatedPlatform>();
}

}  // namespace gpu
