# Whether the CUDA runtime is built in, and for which GPUs the device code is compiled.
# Sets GPURAND_WITH_CUDA.

set(GPURAND_CUDA AUTO CACHE STRING
    "Build in the CUDA runtime: AUTO (when a CUDA compiler is found), ON (required) or OFF")
set_property(CACHE GPURAND_CUDA PROPERTY STRINGS AUTO ON OFF)
if(NOT GPURAND_CUDA MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "GPURAND_CUDA must be AUTO, ON or OFF, not '${GPURAND_CUDA}'")
endif()

set(GPURAND_WITH_CUDA OFF)
if(NOT GPURAND_CUDA STREQUAL "OFF")
  # The toolkit's usual home, for shells that do not have it on PATH.
  if(NOT DEFINED CMAKE_CUDA_COMPILER AND NOT DEFINED ENV{CUDACXX}
     AND EXISTS /usr/local/cuda/bin/nvcc)
    set(CMAKE_CUDA_COMPILER /usr/local/cuda/bin/nvcc)
  endif()
  include(CheckLanguage)
  check_language(CUDA)
  if(CMAKE_CUDA_COMPILER)
    set(GPURAND_WITH_CUDA ON)
  elseif(GPURAND_CUDA STREQUAL "ON")
    message(FATAL_ERROR "GPURAND_CUDA is ON but no CUDA compiler was found")
  endif()
endif()

if(GPURAND_WITH_CUDA)
  # Machine code for the oldest architecture that the toolkit still supports, plus its PTX,
  # which the driver compiles for any later GPU.
  if(NOT DEFINED CMAKE_CUDA_ARCHITECTURES)
    execute_process(COMMAND "${CMAKE_CUDA_COMPILER}" --list-gpu-arch
                    OUTPUT_VARIABLE gpurand_known_archs ERROR_QUIET)
    string(REGEX MATCHALL "compute_[0-9]+" gpurand_known_archs "${gpurand_known_archs}")
    set(gpurand_oldest_arch "")
    foreach(arch IN LISTS gpurand_known_archs)
      string(REPLACE "compute_" "" arch "${arch}")
      if(gpurand_oldest_arch STREQUAL "" OR arch LESS gpurand_oldest_arch)
        set(gpurand_oldest_arch "${arch}")
      endif()
    endforeach()
    if(gpurand_oldest_arch STREQUAL "")
      message(FATAL_ERROR "${CMAKE_CUDA_COMPILER} --list-gpu-arch named no architecture")
    endif()
    set(CMAKE_CUDA_ARCHITECTURES "${gpurand_oldest_arch}" CACHE STRING
        "GPU architectures: machine code and PTX")
  endif()
  # Static by default: no CUDA library is needed on a user's machine beyond the driver.
  set(CMAKE_CUDA_RUNTIME_LIBRARY Static CACHE STRING "CUDA runtime: Static, Shared or None")
  enable_language(CUDA)
  set(CMAKE_CUDA_STANDARD 17)
  set(CMAKE_CUDA_STANDARD_REQUIRED ON)
  message(STATUS "gpurand: CUDA runtime built in, device code for ${CMAKE_CUDA_ARCHITECTURES}")
else()
  message(STATUS "gpurand: emulated device only")
endif()
