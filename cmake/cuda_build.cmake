# SPDX-License-Identifier: MIT
# Whether the CUDA runtime is built in, and for which GPUs the device code is compiled.
# Sets GPURAND_WITH_CUDA and, with it, GPURAND_CUDA_ARCHITECTURES: the architectures as
# CMAKE_CUDA_ARCHITECTURES takes them, and GPURAND_CUDA_INCLUDE_DIRECTORIES: the folders of
# the toolkit's own headers.

set(GPURAND_CUDA AUTO CACHE STRING
    "Build in the CUDA runtime: AUTO (when a CUDA compiler is found), ON (required) or OFF")
set_property(CACHE GPURAND_CUDA PROPERTY STRINGS AUTO ON OFF)
if(NOT GPURAND_CUDA MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "GPURAND_CUDA must be AUTO, ON or OFF, not '${GPURAND_CUDA}'")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cuda_probe.cmake)

set(GPURAND_WITH_CUDA OFF)
set(gpurand_emulated_only_because "")
if(GPURAND_CUDA STREQUAL "AUTO" AND CMAKE_CROSSCOMPILING)
  # A toolkit found here builds for this machine; whether it can target the cross build's CPU
  # is not for AUTO to guess, and a wrong guess fails only at the final link.
  message(STATUS "gpurand: a cross build leaves the CUDA runtime out unless GPURAND_CUDA is ON")
elseif(NOT GPURAND_CUDA STREQUAL "OFF")
  gpurand_probe_cuda_compiler(gpurand_cuda_unusable)
  if(gpurand_cuda_unusable STREQUAL "")
    set(CMAKE_CUDA_COMPILER "${gpurand_nvcc}" CACHE FILEPATH "CUDA compiler")
    # Debian's nvcc finds its ptxas, fatbinary and the rest on PATH, where another toolkit's
    # may come first; its own folder goes in front, at configure time and for every compile.
    get_filename_component(gpurand_cuda_bin "${gpurand_nvcc}" DIRECTORY)
    set(ENV{PATH} "${gpurand_cuda_bin}:$ENV{PATH}")
    list(PREPEND CMAKE_CUDA_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env "PATH=$ENV{PATH}")
    if(NOT DEFINED CMAKE_CUDA_ARCHITECTURES)
      # The oldest architecture a toolkit keeps is often marked deprecated; that is the point.
      add_compile_options($<$<COMPILE_LANGUAGE:CUDA>:-Wno-deprecated-gpu-targets>)
    endif()
    # As requested (a list, all, all-major or native, which CMake hands to nvcc as they are),
    # or the oldest architecture: a normal variable, so that CMake's own default stays out of
    # the cache.
    set(CMAKE_CUDA_ARCHITECTURES "${GPURAND_CUDA_ARCHITECTURES}")
    # Static by default: no CUDA library is needed on a user's machine beyond the driver.
    set(CMAKE_CUDA_RUNTIME_LIBRARY Static CACHE STRING "CUDA runtime: Static, Shared or None")
    # Once, and only after the probe's first half: what it finds would stop the configuration
    # here. Where the second half finds the toolkit unusable, CUDA stays enabled and unused.
    enable_language(CUDA)
    gpurand_keep_the_cxx_compilers_link_directories()
    gpurand_link_the_toolkits_shared_runtime(gpurand_cuda_unusable)
    if(gpurand_cuda_unusable STREQUAL "")
      gpurand_probe_cuda_build(gpurand_cuda_unusable)
    endif()
  endif()
  if(gpurand_cuda_unusable STREQUAL "")
    set(GPURAND_WITH_CUDA ON)
  elseif(GPURAND_CUDA STREQUAL "ON")
    message(FATAL_ERROR "GPURAND_CUDA is ON but ${gpurand_cuda_unusable}")
  elseif(gpurand_cuda_unusable MATCHES "^no CUDA compiler:")
    # A machine without CUDA, the usual case: no warning.
    set(gpurand_emulated_only_because ": ${gpurand_cuda_unusable}")
  else()
    message(WARNING "gpurand: the CUDA runtime is not built in: ${gpurand_cuda_unusable}")
  endif()
endif()

if(GPURAND_WITH_CUDA)
  # NVIDIA's headers are read as system headers, by nvcc and by its host compiler: their
  # warnings are not ours to mend (a -I from nvcc's own profile for the same folder is then
  # ignored).
  foreach(gpurand_dir IN LISTS CMAKE_CUDA_TOOLKIT_INCLUDE_DIRECTORIES)
    add_compile_options($<$<COMPILE_LANGUAGE:CUDA>:--system-include=${gpurand_dir}>)
  endforeach()
  gpurand_cuda_include_directories(GPURAND_CUDA_INCLUDE_DIRECTORIES)
  set(CMAKE_CUDA_STANDARD 17)
  set(CMAKE_CUDA_STANDARD_REQUIRED ON)
  message(STATUS "gpurand: CUDA runtime built in (CUDA ${CMAKE_CUDA_COMPILER_VERSION}), "
                 "device code for ${GPURAND_CUDA_ARCHITECTURES}")
else()
  message(STATUS "gpurand: emulated device only${gpurand_emulated_only_because}")
endif()
