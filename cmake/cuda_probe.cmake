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

# The shared runtime of the toolkit in use, for CMAKE_CUDA_RUNTIME_LIBRARY Shared. A toolkit
# from PyPI has libcudart.so.N but no libcudart.so: -lcudart then finds none, or another
# toolkit's, which the program would also run. Where the toolkit's library folder has only
# the versioned file, that file is linked by its path and the program finds it through a
# RUNPATH to the folder. Sets GPURAND_CUDA_SHARED_RUNTIME to the library that the program
# runs with, and ${out_reason} to why there is none, or to "". For after enable_language(CUDA).
macro(gpurand_link_the_toolkits_shared_runtime out_reason)
  set(${out_reason} "")
  set(GPURAND_CUDA_SHARED_RUNTIME "")
  string(TOUPPER "${CMAKE_CUDA_RUNTIME_LIBRARY}" gpurand_runtime_library)
  if(gpurand_runtime_library STREQUAL "SHARED")
    foreach(gpurand_dir IN LISTS CMAKE_CUDA_HOST_IMPLICIT_LINK_DIRECTORIES)
      if(EXISTS "${gpurand_dir}/libcudart.so")
        set(GPURAND_CUDA_SHARED_RUNTIME "${gpurand_dir}/libcudart.so")
        break()
      endif()
      file(GLOB gpurand_versioned "${gpurand_dir}/libcudart.so.[0-9]*")
      if(gpurand_versioned)
        # The shortest name is the one that programs ask for: libcudart.so.13.
        list(SORT gpurand_versioned)
        list(GET gpurand_versioned 0 GPURAND_CUDA_SHARED_RUNTIME)
        list(TRANSFORM CMAKE_CUDA_RUNTIME_LIBRARY_LINK_OPTIONS_SHARED
             REPLACE "^cudart$" "${GPURAND_CUDA_SHARED_RUNTIME}")
        list(APPEND CMAKE_BUILD_RPATH "${gpurand_dir}")
        list(APPEND CMAKE_INSTALL_RPATH "${gpurand_dir}")
        break()
      endif()
    endforeach()
    if(NOT GPURAND_CUDA_SHARED_RUNTIME)
      string(JOIN ", " gpurand_dirs ${CMAKE_CUDA_HOST_IMPLICIT_LINK_DIRECTORIES})
      string(CONCAT ${out_reason} "the toolkit's library folders (${gpurand_dirs}) hold no "
                    "shared CUDA runtime (libcudart.so), which CMAKE_CUDA_RUNTIME_LIBRARY "
                    "Shared links")
    endif()
  endif()
endmacro()

# Whether the runtime and cuRAND headers that nvcc compiles with are its own toolkit's: the
# host compiler also searches its own folders (/usr/include, /usr/local/include), where
# another toolkit may have put them, and finds them there when the toolkit in use lacks them
# (the PyPI wheels without nvidia-curand). Sets ${out_reason} to what is wrong, or leaves it.
function(gpurand_check_cuda_headers out_reason nvcc work env)
  # Debian's toolkit names no folder of its own: its headers are the system's.
  if(NOT probe_include_directories)
    set(probe_include_directories /usr/include)
  endif()
  set(own "")
  foreach(dir IN LISTS probe_include_directories)
    file(REAL_PATH "${dir}" dir)
    list(APPEND own "${dir}")
  endforeach()
  string(JOIN ", " own_words ${probe_include_directories})
  set(host "")
  if(CMAKE_CUDA_HOST_COMPILER)
    set(host -ccbin "${CMAKE_CUDA_HOST_COMPILER}")
  endif()
  # Both headers in one run of nvcc; each in a run of its own only where one is missing, to
  # tell which.
  file(WRITE "${work}/headers.cu" "#include <cuda_runtime_api.h>\n#include <curand_kernel.h>\n")
  execute_process(COMMAND ${env} "${nvcc}" ${host} -M "${work}/headers.cu"
                  RESULT_VARIABLE both_result OUTPUT_VARIABLE both_found ERROR_QUIET)
  # Each header, and the PyPI wheel that brings it.
  foreach(header_and_wheel IN ITEMS cuda_runtime_api.h:nvidia-cuda-runtime
                                    curand_kernel.h:nvidia-curand)
    string(REPLACE ":" ";" header_and_wheel "${header_and_wheel}")
    list(GET header_and_wheel 0 header)
    list(GET header_and_wheel 1 wheel)
    set(result "${both_result}")
    set(found "${both_found}")
    if(NOT both_result EQUAL 0)
      file(WRITE "${work}/header.cu" "#include <${header}>\n")
      execute_process(COMMAND ${env} "${nvcc}" ${host} -M "${work}/header.cu"
                      RESULT_VARIABLE result OUTPUT_VARIABLE found ERROR_QUIET)
    endif()
    string(REGEX MATCH "[^ \t\n\\]*/${header}" found "${found}")
    if(NOT result EQUAL 0 OR found STREQUAL "")
      set(${out_reason} "${nvcc} finds no ${header}: its toolkit's headers are in ${own_words}"
          PARENT_SCOPE)
      return()
    endif()
    get_filename_component(folder "${found}" DIRECTORY)
    file(REAL_PATH "${folder}" real_folder)
    if(NOT real_folder IN_LIST own)
      string(CONCAT reason "the ${header} that ${nvcc} compiles with is another toolkit's, in "
                           "${folder}: its own toolkit's headers are in ${own_words}, which "
                           "hold none. Install the toolkit's own (for a toolkit from PyPI, the "
                           "${wheel} wheel), or choose the toolkit that ${folder} belongs to.")
      set(${out_reason} "${reason}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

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
  if(NOT nvcc_path AND nvcc STREQUAL "nvcc")
    set(${out_reason}
        "no CUDA compiler: not in CMAKE_CUDA_COMPILER, CUDACXX, /usr/local/cuda/bin or PATH"
        PARENT_SCOPE)
    return()
  elseif(NOT nvcc_path)
    set(${out_reason} "the CUDA compiler ${nvcc} does not exist" PARENT_SCOPE)
    return()
  endif()

  string(JOIN "|" key "${nvcc_path}" "${CMAKE_CUDA_ARCHITECTURES}" "${CMAKE_CUDA_HOST_COMPILER}"
              "${CMAKE_CUDA_FLAGS}" "${CMAKE_CXX_COMPILER}" "${CMAKE_CXX_FLAGS}"
              "${CMAKE_EXE_LINKER_FLAGS}" "${CMAKE_CUDA_RUNTIME_LIBRARY}")
  if(NOT GPURAND_CUDA_PROBED STREQUAL key)
    set(work "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/gpurand-cuda-probe")
    file(REMOVE_RECURSE "${work}")
    # What the program's build is given, lists and flags whole.
    set(given "set(CMAKE_CUDA_COMPILER [==[${nvcc_path}]==] CACHE FILEPATH \"\")\n")
    foreach(variable IN ITEMS CMAKE_CUDA_ARCHITECTURES CMAKE_CUDA_HOST_COMPILER CMAKE_CUDA_FLAGS
                              CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS
                              CMAKE_CUDA_RUNTIME_LIBRARY)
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
      # The device code and the program that the C++ compiler links with it, in one build:
      # whether the device code's library was made tells which of the two failed.
      execute_process(COMMAND ${env} "${CMAKE_COMMAND}" --build "${work}"
                      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      file(GLOB compiled "${work}/device/*")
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
    if(probe_reason STREQUAL "")
      gpurand_check_cuda_headers(probe_reason "${nvcc_path}" "${work}" "${env}")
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
