// SPDX-License-Identifier: MIT
// How the launch stubs that every toolkit generates find their configuration: `<<<>>>`
// pushes it, the stub pops it and launches with it.
#include <cuda_runtime_api.h>

#include <string>

#include "tests/stand_in_cuda/state.hpp"

extern "C" {

// Carries a launch configuration from `<<<>>>` to the stub on the stack pushedConfigurations in
// the shared state. The push must come first: the pop takes the newest entry, and with none left
// it answers cudaErrorInvalidConfiguration. Both calls record their result in the journal, whether
// or not they succeed.
unsigned __cudaPushCallConfiguration(dim3 grid, dim3 block, std::size_t sharedMemory,
                                     CUstream_st* stream) {
  return stand_in::guarded<unsigned>(cudaErrorMemoryAllocation, [&] {
    const cudaError_t error =
        stand_in::configuredAnswer("__cudaPushCallConfiguration").value_or(cudaSuccess);
    std::string entry = "__cudaPushCallConfiguration(" + stand_in::describeDims(grid) + ", " +
                        stand_in::describeDims(block) + ", " + std::to_string(sharedMemory) +
                        ") = " + std::to_string(error);
    // A configured failure pushes nothing, so the stack holds only launches that may go ahead. The
    // entry is built first, so running out of memory there leaves the stack as it was.
    if (error == cudaSuccess) {
      stand_in::state().pushedConfigurations.push_back({grid, block, sharedMemory, stream});
    }
    stand_in::record(std::move(entry));
    return static_cast<unsigned>(error);
  });
}

cudaError_t __cudaPopCallConfiguration(dim3* grid, dim3* block, std::size_t* sharedMemory,
                                       void* stream) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    auto& pushed = stand_in::state().pushedConfigurations;
    const cudaError_t error = pushed.empty() ? cudaErrorInvalidConfiguration : cudaSuccess;
    stand_in::record("__cudaPopCallConfiguration() = " + std::to_string(error));
    if (error != cudaSuccess) return error;
    *grid = pushed.back().grid;
    *block = pushed.back().block;
    *sharedMemory = pushed.back().sharedMemory;
    *static_cast<cudaStream_t*>(stream) = pushed.back().stream;
    // Removed only after all four values are copied out, since back() refers into the stack.
    pushed.pop_back();
    return cudaSuccess;
  });
}

}  // extern "C"
