# SPDX-License-Identifier: MIT
# Whether a CUDA compiler can build the device code, found out before the CUDA language is
# enabled: enabling one that cannot would stop the configuration, and the emulated device
# needs no CUDA at all. CMake's check_language does nothing once CMAKE_CUDA_COMPILER is set,
# so the probe is a project of its own, cmake/cuda_probe/, configured and built aside.

# The oldest architecture that `nvcc` lists, or "" where it lists none.
function(gpurand_oldest_cuda_architecture nvcc out)
  execute_process(COMMAND "${nvcc}" --list-gpu-arch OUTPUT_VARIABLE listed ERROR_QUIET)
  string(REGEX MATCHALL "compute_[0-9]+" listed "${listed}")
  list(TRANSFORM listed REPLACE "compute_" "")
  list(SORT listed COMPARE NATURAL)
  list(POP_FRONT listed oldest)
  set(${out} "${oldest}" PARENT_SCOPE)
endfunction()

# The C++ compiler links every program, with its own C++ library. CMake passes on to that
# link the library folders of nvcc's host compiler too, which can be another GCC (GCC 13 for
# Debian 13's CUDA 12.4 beside the system's GCC 14, GCC 11 for Debian 12's CUDA 11.8), whose
# C++ library would then come first. The toolkit's folders and the C++ compiler's own stay.
# For after enable_language(CUDA).
macro(gpurand_keep_the_cxx_compilers_link_directories)
  set(gpurand_cuda_link_directories "")
  foreach(dir IN LISTS CMAKE_CUDA_IMPLICIT_LINK_DIRECTORIES)
    if(dir IN_LIST CMAKE_CUDA_HOST_IMPLICIT_LINK_DIRECTORIES
       OR dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
      list(APPEND gpurand_cuda_link_directories "${dir}")
    endif()
  endforeach()
  set(CMAKE_CUDA_IMPLICIT_LINK_DIRECTORIES "${gpurand_cuda_link_directories}")
endmacro()

# Sets, in the caller's scope, gpurand_nvcc to the compiler found ("" for none), and
# ${out_reason} to why the CUDA runtime cannot be built in, or to "" and then
# GPURAND_CUDA_ARCHITECTURES to what the build compiles for. A success is remembered for the
# same compiler, request and flags.
function(gpurand_probe_cuda out_reason)
  # CMake's own order, with the toolkit's usual home before PATH: NVIDIA's installer puts
  # nothing on PATH.
  set(nvcc "${CMAKE_CUDA_COMPILER}")
  if(NOT nvcc)
    set(nvcc "$ENV{CUDACXX}")
  endif()
  if(NOT nvcc AND EXISTS /usr/local/cuda/bin/nvcc)
    set(nvcc /usr/local/cuda/bin/nvcc)
  endif()
  if(NOT nvcc)
    set(nvcc nvcc)
  endif()
  find_program(nvcc_path "${nvcc}" NO_CACHE)
  set(gpurand_nvcc "${nvcc_path}" PARENT_SCOPE)
  if(NOT nvcc_path)
    set(${out_reason} "no CUDA compiler was found" PARENT_SCOPE)
    return()
  endif()

  string(JOIN "|" key "${nvcc_path}" "${CMAKE_CUDA_ARCHITECTURES}" "${CMAKE_CUDA_HOST_COMPILER}"
              "${CMAKE_CUDA_FLAGS}" "${CMAKE_CXX_COMPILER}" "${CMAKE_CXX_FLAGS}"
              "${CMAKE_EXE_LINKER_FLAGS}")
  if(NOT GPURAND_CUDA_PROBED STREQUAL key)
    set(work "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/gpurand-cuda-probe")
    file(REMOVE_RECURSE "${work}")
    # What the program's build is given, lists and flags whole.
    set(given "set(CMAKE_CUDA_COMPILER [==[${nvcc_path}]==] CACHE FILEPATH \"\")\n")
    foreach(variable IN ITEMS CMAKE_CUDA_ARCHITECTURES CMAKE_CUDA_HOST_COMPILER CMAKE_CUDA_FLAGS
                              CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)
      if(DEFINED ${variable})
        string(APPEND given "set(${variable} [==[${${variable}}]==] CACHE STRING \"\")\n")
      endif()
    endforeach()
    file(WRITE "${work}/given.cmake" "${given}")
    # Debian's nvcc finds its ptxas and fatbinary on PATH, where another toolkit's may come
    # first; its own folder goes in front.
    get_filename_component(bin "${nvcc_path}" DIRECTORY)
    set(env "${CMAKE_COMMAND}" -E env "PATH=${bin}:$ENV{PATH}")
    execute_process(
      COMMAND ${env} "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cuda_probe"
              -B "${work}" -G "${CMAKE_GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}"
              -C "${work}/given.cmake"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    include("${work}/result.cmake" OPTIONAL)
    if(NOT DEFINED probe_reason OR (probe_reason STREQUAL "" AND NOT result EQUAL 0))
      # CMake stopped the probe: its own words say why.
      string(FIND "${output}" "CMake Error" first)
      string(SUBSTRING "${output}" ${first} -1 output)
      set(probe_reason
          "${nvcc_path} cannot compile device code for ${probe_architectures}:\n${output}")
    elseif(probe_reason STREQUAL "")
      # The device code first, then the program that the C++ compiler links with it.
      execute_process(COMMAND ${env} "${CMAKE_COMMAND}" --build "${work}"
                              --target gpurand_cuda_probe_device
                      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      set(compiled FALSE)
      if(result EQUAL 0)
        set(compiled TRUE)
        execute_process(COMMAND ${env} "${CMAKE_COMMAND}" --build "${work}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      endif()
      if(output MATCHES "gpurand: the CUDA headers in use are not this nvcc's own")
        file(WRITE "${work}/header.cu" "#include <cuda_runtime_api.h>\n")
        execute_process(COMMAND ${env} "${nvcc_path}" -M "${work}/header.cu"
                        OUTPUT_VARIABLE header ERROR_QUIET)
        string(REGEX MATCH "[^ \t\n\\\\]*cuda_runtime_api\\.h" header "${header}")
        string(CONCAT probe_reason
               "the CUDA headers that ${nvcc_path} compiles with belong to another toolkit: "
               "the host compiler finds ${header} before nvcc's own. Build where that folder "
               "holds no CUDA headers (a private mount namespace can hide it), or choose the "
               "toolkit that they belong to.")
      elseif(NOT result EQUAL 0 AND compiled)
        string(CONCAT probe_reason
               "the host side that ${nvcc_path} compiles does not link into a program with "
               "the C++ compiler, ${CMAKE_CXX_COMPILER}, and its libraries:\n${output}")
      elseif(NOT result EQUAL 0)
        set(probe_reason
            "${nvcc_path} cannot compile device code for ${probe_architectures}:\n${output}")
      endif()
    endif()
    if(NOT probe_reason STREQUAL "")
      set(${out_reason} "${probe_reason}" PARENT_SCOPE)
      return()
    endif()
    set(GPURAND_CUDA_PROBED "${key}" CACHE INTERNAL "")
    set(GPURAND_CUDA_PROBED_ARCHITECTURES "${probe_architectures}" CACHE INTERNAL "")
  endif()
  set(GPURAND_CUDA_ARCHITECTURES "${GPURAND_CUDA_PROBED_ARCHITECTURES}" PARENT_SCOPE)
  set(${out_reason} "" PARENT_SCOPE)
endfunction()
