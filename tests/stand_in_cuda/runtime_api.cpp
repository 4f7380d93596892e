// SPDX-License-Identifier: MIT
// The runtime API calls that the program makes, as the stand-in answers them.
#include <cuda_runtime_api.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "tests/stand_in_cuda/state.hpp"

namespace {

using stand_in::state;

// A kind outside the four named directions is shown as Default in the journal, so the returned
// pointer is never null and can be joined to a string directly.
const char* kindName(cudaMemcpyKind kind) {
  switch (kind) {
    case cudaMemcpyHostToHost:
      return "HostToHost";
    case cudaMemcpyHostToDevice:
      return "HostToDevice";
    case cudaMemcpyDeviceToHost:
      return "DeviceToHost";
    case cudaMemcpyDeviceToDevice:
      return "DeviceToDevice";
    default:
      return "Default";
  }
}

// Records the call with its result. Where memory runs out only the entry is lost: the call
// has done what it did.
cudaError_t answered(std::string call, cudaError_t error) noexcept {
  // The caller has already changed the state by now. An exception escaping to guarded() would turn
  // a finished call into cudaErrorMemoryAllocation, so running out of memory is absorbed here and
  // the real result is still returned.
  try {
    // The enumerator is written as its number: a cudaMalloc of 64 bytes refused with
    // cudaErrorMemoryAllocation reads "cudaMalloc(64) = 2".
    call += " = " + std::to_string(error);
  } catch (const std::bad_alloc&) {
    call.clear();
  }
  stand_in::record(std::move(call));
  return error;
}

// The error of a kernel fault, reported once, by the first synchronous call after it.
cudaError_t takePendingError() {
  const cudaError_t error = state().pendingError;
  // Clearing the fault is what makes it a single report: the next call sees cudaSuccess unless
  // another fault has been stored since.
  state().pendingError = cudaSuccess;
  return error;
}

}  // namespace

extern "C" {

cudaError_t cudaGetDeviceCount(int* count) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    const bool none = state().configuration.devices.empty();
    // A configured answer outranks the device list here, so a configured cudaSuccess with no
    // devices reports a count of 0 instead of cudaErrorNoDevice.
    const cudaError_t error = stand_in::configuredAnswer("cudaGetDeviceCount")
                                  .value_or(none ? cudaErrorNoDevice : cudaSuccess);
    // On an error the caller's count is left untouched.
    if (error == cudaSuccess) *count = static_cast<int>(state().configuration.devices.size());
    return answered("cudaGetDeviceCount()", error);
  });
}

cudaError_t cudaGetDeviceProperties(cudaDeviceProp* properties, int device) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    std::string call = "cudaGetDeviceProperties(" + std::to_string(device) + ")";
    const auto& devices = state().configuration.devices;
    cudaError_t error = stand_in::configuredAnswer("cudaGetDeviceProperties").value_or(cudaSuccess);
    // An empty list is answered before the index is looked at, so device 0 without devices gives
    // cudaErrorNoDevice, not cudaErrorInvalidDevice.
    if (error == cudaSuccess && devices.empty()) error = cudaErrorNoDevice;
    if (error == cudaSuccess &&
        (device < 0 || static_cast<std::size_t>(device) >= devices.size())) {
      // With two devices configured, only 0 and 1 get past this check; the indexing below depends
      // on it.
      error = cudaErrorInvalidDevice;
    }
    if (error != cudaSuccess) return answered(std::move(call), error);

    // The structure is cleared before it is filled, so fields not set below read as zero and a
    // name shorter than its field ends in a NUL, although memcpy copies only the characters.
    const stand_in::Device& offered = devices[static_cast<std::size_t>(device)];
    *properties = cudaDeviceProp{};
    // A name that fills the field has no terminating NUL, as the field allows.
    std::memcpy(properties->name, offered.name.data(),
                std::min(offered.name.size(), sizeof properties->name));
    properties->major = offered.major;
    properties->minor = offered.minor;
    properties->multiProcessorCount = offered.multiProcessorCount;
    properties->maxThreadsPerBlock = offered.maxThreadsPerBlock;
    properties->totalGlobalMem = offered.totalGlobalMem;
    // The grid limits are the same for every device, since Device has no setting for them.
    properties->maxGridSize[0] = 2147483647;
    properties->maxGridSize[1] = properties->maxGridSize[2] = 65535;
    return answered(std::move(call), cudaSuccess);
  });
}

cudaError_t cudaMalloc(void** address, std::size_t bytes) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    std::string call = "cudaMalloc(" + std::to_string(bytes) + ")";
    stand_in::State& s = state();
    cudaError_t error = stand_in::configuredAnswer("cudaMalloc").value_or(cudaSuccess);
    // This must come before the size check, which calls front() on the device list.
    if (error == cudaSuccess && s.configuration.devices.empty()) error = cudaErrorNoDevice;
    // The request is compared with what is left, not added to what is used, so a huge size cannot
    // wrap around and pass. With 8 GiB in total and 3 GiB allocated, 5 GiB still fits and one byte
    // more does not.
    if (error == cudaSuccess &&
        bytes > s.configuration.devices.front().totalGlobalMem - s.bytesAllocated) {
      error = cudaErrorMemoryAllocation;
    }
    if (error != cudaSuccess) return answered(std::move(call), error);
    // An empty request succeeds without using up an allocation number or entering the map, and
    // cudaFree accepts the null it yields.
    if (bytes == 0) {
      *address = nullptr;
      return answered(call + " -> null", cudaSuccess);
    }

    // The number is taken before the memory is requested. If the host cannot supply it, guarded()
    // answers cudaErrorMemoryAllocation, nothing is journalled, and the next allocation skips that
    // number.
    stand_in::Allocation allocation{
        ++s.allocationsMade, bytes,
        std::make_unique<unsigned char[]>(bytes + 2 * stand_in::kRedZoneBytes)};
    // For 100 bytes the block is 612 long: red zone at 0 to 255, device bytes at 256 to 355, red
    // zone at 356 to 611.
    unsigned char* memory = allocation.memory.get();
    std::memset(memory, stand_in::kRedZoneByte, stand_in::kRedZoneBytes);
    std::memset(memory + stand_in::kRedZoneBytes, stand_in::kUnwrittenByte, bytes);
    std::memset(memory + stand_in::kRedZoneBytes + bytes, stand_in::kRedZoneByte,
                stand_in::kRedZoneBytes);
    unsigned char* device = memory + stand_in::kRedZoneBytes;
    // The entry is built while allocation still owns its data, and before the state changes, so a
    // failure here leaves the map and the byte count as they were.
    std::string entry = call + " -> device#" + std::to_string(allocation.number) + "+0";
    // Moving the allocation hands over the owning pointer but not the block itself, so device
    // stays valid as the key and as the caller's address.
    s.allocations.emplace(device, std::move(allocation));
    s.bytesAllocated += bytes;
    *address = device;
    return answered(std::move(entry), cudaSuccess);
  });
}

cudaError_t cudaFree(void* address) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    // The address is described before the erase below, while its allocation can still be looked
    // up.
    std::string call = "cudaFree(" + stand_in::describeDevicePointer(address) + ")";
    stand_in::State& s = state();
    cudaError_t error = stand_in::configuredAnswer("cudaFree").value_or(cudaSuccess);
    // A configured failure releases nothing: the allocation stays live and its bytes stay counted.
    if (error != cudaSuccess) return answered(std::move(call), error);
    if (address == nullptr) return answered(std::move(call), cudaSuccess);
    const auto allocation = s.allocations.find(static_cast<unsigned char*>(address));
    // Only the exact address that cudaMalloc gave is a key, so a pointer into the middle of an
    // allocation, or one already freed, is refused.
    if (allocation == s.allocations.end()) return answered(std::move(call), cudaErrorInvalidValue);
    // The size is read through the iterator, so this has to precede the erase.
    s.bytesAllocated -= allocation->second.bytes;
    s.allocations.erase(allocation);
    return answered(std::move(call), cudaSuccess);
  });
}

cudaError_t cudaMemcpy(void* destination, const void* source, std::size_t bytes,
                       cudaMemcpyKind kind) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    std::string call = "cudaMemcpy(" + stand_in::describeDevicePointer(destination) + ", " +
                       stand_in::describeDevicePointer(source) + ", " + std::to_string(bytes) +
                       ", " + kindName(kind) + ")";
    cudaError_t error = stand_in::configuredAnswer("cudaMemcpy").value_or(cudaSuccess);
    // A configured error leaves a pending kernel fault in place for a later copy to report. When
    // the fault is taken here, nothing is copied.
    if (error == cudaSuccess) error = takePendingError();
    // The program copies results back and nothing else.
    if (error == cudaSuccess &&
        (kind != cudaMemcpyDeviceToHost || stand_in::allocationHolding(source, bytes) == nullptr ||
         stand_in::allocationHolding(destination, 0) != nullptr)) {
      // The source range must lie wholly in one allocation: from offset 8 of 64 bytes, 56 bytes
      // pass and 57 do not. The destination is looked up with a length of 0, so only its starting
      // address is tested for being device memory.
      error = cudaErrorInvalidValue;
    }
    if (error != cudaSuccess) return answered(std::move(call), error);
    std::memcpy(destination, source, bytes);
    return answered(std::move(call), cudaSuccess);
  });
}

cudaError_t cudaLaunchKernel(const void* function, dim3 grid, dim3 block, void** arguments,
                             std::size_t sharedMemory, cudaStream_t stream) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    // The first argument is read as a pointer for the journal before any check, so even a launch
    // that is going to fail needs arguments[0] to point to a pointer.
    std::string call = "cudaLaunchKernel(" + stand_in::describeFunction(function) + ", " +
                       stand_in::describeDims(grid) + ", " + stand_in::describeDims(block) + ", [" +
                       stand_in::describeDevicePointer(*static_cast<void**>(arguments[0])) + "], " +
                       std::to_string(sharedMemory) + ", " +
                       (stream == nullptr ? "default stream" : "a stream") + ")";
    cudaError_t error = stand_in::configuredAnswer("cudaLaunchKernel").value_or(cudaSuccess);
    if (error == cudaSuccess) {
      // A configured error skips this, so the kernel does not run. A stub that was never
      // registered arrives in launch() as a null function.
      error = stand_in::launch(stand_in::findFunction(function),
                               {grid, block, sharedMemory, stream}, arguments);
    }
    return answered(std::move(call), error);
  });
}

// The runtime loads the kernel for the current device, device 0, to answer: a GPU that none of
// its images serves answers here as a launch would (a test sets that answer).
cudaError_t cudaFuncGetAttributes(cudaFuncAttributes* attributes, const void* function) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    std::string call = "cudaFuncGetAttributes(" + stand_in::describeFunction(function) + ")";
    const auto& devices = state().configuration.devices;
    cudaError_t error = stand_in::configuredAnswer("cudaFuncGetAttributes").value_or(cudaSuccess);
    if (error == cudaSuccess && devices.empty()) error = cudaErrorNoDevice;
    // Being registered is enough: a function without a host body still gets its attributes.
    if (error == cudaSuccess && stand_in::findFunction(function) == nullptr) {
      error = cudaErrorInvalidDeviceFunction;
    }
    if (error != cudaSuccess) return answered(std::move(call), error);
    *attributes = cudaFuncAttributes{};
    // Calls that succeed fill in only this field, from the first device; the others stay zero.
    attributes->maxThreadsPerBlock = devices.front().maxThreadsPerBlock;
    return answered(std::move(call), cudaSuccess);
  });
}

cudaError_t cudaDriverGetVersion(int* version) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    const cudaError_t error =
        stand_in::configuredAnswer("cudaDriverGetVersion").value_or(cudaSuccess);
    // No device is needed for this answer. Only an unset version falls back to the CUDART_VERSION
    // of the headers compiled against; a configured 0 is passed on as 0 with cudaSuccess.
    if (error == cudaSuccess) {
      *version = state().configuration.driverVersion.value_or(CUDART_VERSION);
    }
    return answered("cudaDriverGetVersion()", error);
  });
}

cudaError_t cudaRuntimeGetVersion(int* version) {
  return stand_in::guarded(cudaErrorMemoryAllocation, [&] {
    const cudaError_t error =
        stand_in::configuredAnswer("cudaRuntimeGetVersion").value_or(cudaSuccess);
    // This setting is separate from the driver's, so a test can make the two versions disagree.
    if (error == cudaSuccess) {
      *version = state().configuration.runtimeVersion.value_or(CUDART_VERSION);
    }
    return answered("cudaRuntimeGetVersion()", error);
  });
}

// This call is neither journalled nor open to configured answers. It returns string literals, so
// the caller must not free them and nothing here can run out of memory.
const char* cudaGetErrorString(cudaError_t error) {
  switch (error) {
    case cudaSuccess:
      return "no error";
    case cudaErrorInvalidValue:
      return "invalid argument";
    case cudaErrorMemoryAllocation:
      return "out of memory";
    case cudaErrorInitializationError:
      return "initialization error";
    case cudaErrorInvalidConfiguration:
      return "invalid configuration argument";
    case cudaErrorInsufficientDriver:
      return "CUDA driver version is insufficient for CUDA runtime version";
    case cudaErrorNoDevice:
      return "no CUDA-capable device is detected";
    case cudaErrorInvalidDevice:
      return "invalid device ordinal";
    case cudaErrorInvalidDeviceFunction:
      return "invalid device function";
    case cudaErrorNoKernelImageForDevice:
      return "no kernel image is available for execution on the device";
    case cudaErrorInvalidPtx:
      return "a PTX JIT compilation failed";
    case cudaErrorJitCompilerNotFound:
      return "PTX JIT compiler library not found";
    case cudaErrorUnsupportedPtxVersion:
      return "the provided PTX was compiled with an unsupported toolchain.";
    case cudaErrorIllegalAddress:
      return "an illegal memory access was encountered";
    case cudaErrorLaunchFailure:
      return "unspecified launch failure";
    // Configured answers may carry any integer, so codes not listed above end up here and still
    // get a text.
    default:
      return "unrecognized error code";
  }
}

}  // extern "C"
