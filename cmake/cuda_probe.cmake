# SPDX-License-Identifier: MIT
# Whether a CUDA compiler can build the device code. What would stop enable_language(CUDA)
# is asked of nvcc itself first (that it runs and compiles device code with the build's
# architectures, flags and host compiler), since the emulated device needs no CUDA at all
# and CMake's check_language does nothing once CMAKE_CUDA_COMPILER is set. What needs CMake's
# knowledge of the toolkit (its folders, its runtime libraries) is checked once CUDA is
# enabled, the link by try_compile, which reuses the enabled languages instead of
# identifying the compiler again.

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

# The nvcc flags that CMake makes of CMAKE_CUDA_ARCHITECTURES, in ${out}, or, where CMake
# would refuse the value, the reason in ${out_reason} (CMake's rule), for the probe's first
# half alone. CMake checks the value only inside enable_language, where a refusal, or an
# architecture that nvcc refuses, stops the configuration, and it makes the flags only as it
# generates the build: AUTO has to see both before it enables CUDA. What the program carries
# is read from the flags that CMake itself gives nvcc, in the second half.
function(gpurand_cuda_architecture_flags architectures out out_reason)
  set(flags "")
  set(reason "")
  if(architectures STREQUAL "")
    set(reason "CMAKE_CUDA_ARCHITECTURES is empty: it needs a value if set")
  elseif(architectures MATCHES "^(all|all-major|native)$")
    set(flags "-arch=${architectures}")
  elseif(architectures)
    foreach(architecture IN LISTS architectures)
      if(architecture MATCHES "^([0-9]+[af]?)(-real|-virtual)?$")
        set(number "${CMAKE_MATCH_1}")
        set(code "compute_${number},sm_${number}")
        if(CMAKE_MATCH_2 STREQUAL "-real")
          set(code "sm_${number}")
        elseif(CMAKE_MATCH_2 STREQUAL "-virtual")
          set(code "compute_${number}")
        endif()
        list(APPEND flags "--generate-code=arch=compute_${number},code=[${code}]")
      elseif(NOT architecture STREQUAL "")
        string(CONCAT reason "CMAKE_CUDA_ARCHITECTURES (${architectures}) takes a list of "
                             "architecture numbers, each with -real or -virtual or neither, or "
                             "one of all, all-major and native, not ${architecture}")
        set(flags "")
        break()
      endif()
    endforeach()
  endif()
  # A false value (OFF) asks for no architecture flags at all: nvcc's own default.
  set(${out} "${flags}" PARENT_SCOPE)
  set(${out_reason} "${reason}" PARENT_SCOPE)
endfunction()

# The architectures that nvcc compiles device code for, as its fatbinary step takes them (nvcc
# resolves all and all-major itself): GPURAND_CUDA_MACHINE_CODE and GPURAND_CUDA_PTX in the
# caller's scope, lists of nvcc's names ("75", "90a"), from the images that the steps of its
# dry run hand to fatbinary (kind=elf,sm=75 or kind=ptx,sm=75, from CUDA 11.8 to 13).
function(gpurand_cuda_device_code steps)
  set(machine_code "")
  set(ptx "")
  string(REGEX MATCHALL "--image3=kind=(elf|ptx),sm=[0-9]+[a-z]?" images "${steps}")
  foreach(image IN LISTS images)
    string(REGEX MATCH "[0-9]+[a-z]?$" architecture "${image}")
    if(image MATCHES "kind=elf")
      list(APPEND machine_code "${architecture}")
    else()
      list(APPEND ptx "${architecture}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES machine_code)
  list(REMOVE_DUPLICATES ptx)
  set(GPURAND_CUDA_MACHINE_CODE "${machine_code}" PARENT_SCOPE)
  set(GPURAND_CUDA_PTX "${ptx}" PARENT_SCOPE)
endfunction()

# The folders of the toolkit's own headers, in ${out}: CMake's, or the system's for Debian's
# toolkit, which names no folder of its own. For after enable_language(CUDA).
function(gpurand_cuda_include_directories out)
  set(dirs ${CMAKE_CUDA_TOOLKIT_INCLUDE_DIRECTORIES})
  if(NOT dirs)
    set(dirs /usr/include)
  endif()
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

# Whether the runtime and cuRAND headers that nvcc compiles with are its own toolkit's: the
# host compiler also searches its own folders (/usr/include, /usr/local/include), where
# another toolkit may have put them, and finds them there when the toolkit in use lacks them
# (the PyPI wheels without nvidia-curand). Reads the dependencies that the probe wrote; sets
# ${out_reason} to what is wrong, or leaves it. For after enable_language(CUDA).
function(gpurand_check_cuda_headers out_reason nvcc work env host)
  gpurand_cuda_include_directories(own_words)
  set(own "")
  foreach(dir IN LISTS own_words)
    file(REAL_PATH "${dir}" dir)
    list(APPEND own "${dir}")
  endforeach()
  string(JOIN ", " own_words ${own_words})
  set(both_found "")
  if(EXISTS "${work}/headers.d")
    file(READ "${work}/headers.d" both_found)
  endif()
  # Each header, and the PyPI wheel that brings it.
  foreach(header_and_wheel IN ITEMS cuda_runtime_api.h:nvidia-cuda-runtime
                                    curand_kernel.h:nvidia-curand)
    string(REPLACE ":" ";" header_and_wheel "${header_and_wheel}")
    list(GET header_and_wheel 0 header)
    list(GET header_and_wheel 1 wheel)
    string(REGEX MATCH "[^ \t\n\\]*/${header}" found "${both_found}")
    if(found STREQUAL "")
      # The two in one run failed: each in a run of its own tells which one is missing.
      file(WRITE "${work}/header.cu" "#include <${header}>\n")
      execute_process(COMMAND ${env} "${nvcc}" ${host} -M "${work}/header.cu"
                      RESULT_VARIABLE result OUTPUT_VARIABLE found ERROR_QUIET)
      string(REGEX MATCH "[^ \t\n\\]*/${header}" found "${found}")
      if(NOT result EQUAL 0 OR found STREQUAL "")
        set(${out_reason} "${nvcc} finds no ${header}: its toolkit's headers are in ${own_words}"
            PARENT_SCOPE)
        return()
      endif()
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

# What the probe remembers a success by, in gpurand_cuda_probe_key: the compiler, the request
# and the flags, as given (the runtime library's default is Static).
macro(gpurand_cuda_probe_key nvcc_path)
  set(gpurand_runtime_library "${CMAKE_CUDA_RUNTIME_LIBRARY}")
  if(gpurand_runtime_library STREQUAL "")
    set(gpurand_runtime_library Static)
  endif()
  string(JOIN "|" gpurand_cuda_probe_key "${nvcc_path}" "${CMAKE_CUDA_ARCHITECTURES}"
              "${CMAKE_CUDA_HOST_COMPILER}" "${CMAKE_CUDA_FLAGS}" "${CMAKE_CXX_COMPILER}"
              "${CMAKE_CXX_FLAGS}" "${CMAKE_EXE_LINKER_FLAGS}" "${CMAKE_CXX_STANDARD_LIBRARIES}"
              "${gpurand_runtime_library}")
endmacro()

# How the probe runs nvcc, for a function of its own: in work, the probe's folder; in env, the
# command that runs a program with nvcc's folder first on PATH (Debian's nvcc finds its ptxas
# and fatbinary there, where another toolkit's may come first); in host, the words that give
# nvcc the host compiler asked for.
macro(gpurand_cuda_probe_runs nvcc_path)
  set(work "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/gpurand-cuda-probe")
  get_filename_component(bin "${nvcc_path}" DIRECTORY)
  set(env "${CMAKE_COMMAND}" -E env "PATH=${bin}:$ENV{PATH}")
  set(host "")
  if(CMAKE_CUDA_HOST_COMPILER)
    set(host -ccbin "${CMAKE_CUDA_HOST_COMPILER}")
  endif()
endmacro()

# The first half of the probe, before enable_language(CUDA): whether the compiler runs and
# compiles the probe's device code (cmake/cuda_probe/probe.cpp) with the architectures, the
# flags and the host compiler that the build gives it, and the probe's host side for the
# second half; what would stop enable_language stops here with a reason instead. Sets, in
# the caller's scope, gpurand_nvcc to the compiler found ("" for none), ${out_reason} to why
# the CUDA runtime cannot be built in, or to "" and then GPURAND_CUDA_ARCHITECTURES to what
# the build compiles for and gpurand_cuda_probe_key for the second half. After a success
# remembered for the same compiler, request and flags it asks nothing, and sets
# GPURAND_CUDA_MACHINE_CODE and GPURAND_CUDA_PTX as the second half found them.
function(gpurand_probe_cuda_compiler out_reason)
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

  gpurand_cuda_probe_key("${nvcc_path}")
  set(gpurand_cuda_probe_key "${gpurand_cuda_probe_key}" PARENT_SCOPE)
  # A success remembered before the device code was remembered with it is probed again.
  if(GPURAND_CUDA_PROBED STREQUAL gpurand_cuda_probe_key AND DEFINED GPURAND_CUDA_PROBED_PTX)
    set(GPURAND_CUDA_ARCHITECTURES "${GPURAND_CUDA_PROBED_ARCHITECTURES}" PARENT_SCOPE)
    set(GPURAND_CUDA_MACHINE_CODE "${GPURAND_CUDA_PROBED_MACHINE_CODE}" PARENT_SCOPE)
    set(GPURAND_CUDA_PTX "${GPURAND_CUDA_PROBED_PTX}" PARENT_SCOPE)
    set(${out_reason} "" PARENT_SCOPE)
    return()
  endif()
  # A success is remembered only once the second half has passed too.
  unset(GPURAND_CUDA_PROBED CACHE)
  gpurand_cuda_probe_runs("${nvcc_path}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")

  execute_process(COMMAND ${env} "${nvcc_path}" --version RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(STRIP "${output}" output)
    set(${out_reason} "${nvcc_path} does not run: --version ended with ${result} ${output}"
        PARENT_SCOPE)
    return()
  endif()

  # Unset, the architectures are the oldest that the toolkit supports, as machine code plus
  # its PTX, which the driver compiles for any later GPU. CMake's own default is nvcc's.
  set(flags "")
  if(DEFINED CMAKE_CUDA_ARCHITECTURES)
    set(architectures "${CMAKE_CUDA_ARCHITECTURES}")
  else()
    gpurand_oldest_cuda_architecture("${nvcc_path}" architectures)
    if(architectures STREQUAL "")
      set(${out_reason} "${nvcc_path} --list-gpu-arch named no architecture: set "
                        "CMAKE_CUDA_ARCHITECTURES" PARENT_SCOPE)
      return()
    endif()
    # The oldest architecture a toolkit keeps is often marked deprecated; that is the point.
    set(flags -Wno-deprecated-gpu-targets)
  endif()
  gpurand_cuda_architecture_flags("${architectures}" architecture_flags reason)
  if(NOT reason STREQUAL "")
    set(${out_reason} "${reason}" PARENT_SCOPE)
    return()
  endif()
  separate_arguments(cuda_flags UNIX_COMMAND "${CMAKE_CUDA_FLAGS}")
  list(APPEND flags ${cuda_flags} ${architecture_flags} -std=c++17)

  # Three runs of nvcc side by side (execute_process starts a pipeline's commands at once; none
  # of them reads its input): the probe's device code compiled for the architectures, which is
  # where nvcc refuses its flags, an architecture or its host compiler, as enable_language
  # would; its host side compiled for the link; and where the two headers that the device
  # code includes come from, for the check of whose they are once CMake knows the toolkit's
  # folders.
  set(probe "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cuda_probe/probe.cpp")
  file(WRITE "${work}/headers.cu" "#include <cuda_runtime_api.h>\n#include <curand_kernel.h>\n")
  execute_process(
    COMMAND ${env} "${nvcc_path}" ${host} ${flags} -x cu --fatbin "${probe}"
            -o "${work}/probe.fatbin"
    COMMAND ${env} "${nvcc_path}" ${host} ${flags} -x c++ -c "${probe}" -o "${work}/probe.o"
    COMMAND ${env} "${nvcc_path}" ${host} -M -MF "${work}/headers.d" "${work}/headers.cu"
    RESULTS_VARIABLE results OUTPUT_VARIABLE output ERROR_VARIABLE output)
  list(GET results 0 device_compiled)
  list(GET results 1 host_compiled)
  if(output MATCHES "gpurand: the CUDA headers in use are not this nvcc's own")
    set(header "")
    if(EXISTS "${work}/headers.d")
      file(READ "${work}/headers.d" header)
    endif()
    string(REGEX MATCH "[^ \t\n\\\\]*cuda_runtime_api\\.h" header "${header}")
    string(CONCAT reason
           "the CUDA headers that ${nvcc_path} compiles with belong to another toolkit: "
           "the host compiler finds ${header} before nvcc's own. Build where that folder "
           "holds no CUDA headers (a private mount namespace can hide it), or choose the "
           "toolkit that they belong to.")
    set(${out_reason} "${reason}" PARENT_SCOPE)
    return()
  elseif(NOT device_compiled EQUAL 0 OR NOT host_compiled EQUAL 0)
    set(${out_reason} "${nvcc_path} cannot compile device code for ${architectures}:\n${output}"
        PARENT_SCOPE)
    return()
  endif()
  set(GPURAND_CUDA_ARCHITECTURES "${architectures}" PARENT_SCOPE)
  set(${out_reason} "" PARENT_SCOPE)
endfunction()

# The second half, once enable_language(CUDA) has passed and the runtime library chosen is
# found (gpurand_link_the_toolkits_shared_runtime): the headers are the toolkit's own, and
# the host side that nvcc compiled links into a program with the C++ compiler and its own
# C++ library; and what nvcc makes of the device code with the flags that CMake itself gives
# it for CMAKE_CUDA_ARCHITECTURES, in GPURAND_CUDA_MACHINE_CODE and GPURAND_CUDA_PTX
# (gpurand_cuda_device_code). Sets ${out_reason} to why not, or to "" and remembers the
# success. Expects the first half's gpurand_nvcc, gpurand_cuda_probe_key and
# GPURAND_CUDA_ARCHITECTURES.
function(gpurand_probe_cuda_build out_reason)
  set(${out_reason} "" PARENT_SCOPE)
  if(GPURAND_CUDA_PROBED STREQUAL gpurand_cuda_probe_key)
    return()
  endif()
  gpurand_cuda_probe_runs("${gpurand_nvcc}")
  set(reason "")
  # CMake looks for the GPUs that native names while it enables CUDA, and where it finds none
  # stops the generation (nvcc itself only warns and compiles for its default).
  if(GPURAND_CUDA_ARCHITECTURES STREQUAL "native" AND NOT CMAKE_CUDA_ARCHITECTURES_NATIVE)
    set(reason "CMAKE_CUDA_ARCHITECTURES is native, but CMake detected no GPU on this machine")
  else()
    gpurand_check_cuda_headers(reason "${gpurand_nvcc}" "${work}" "${env}" "${host}")
  endif()
  if(reason STREQUAL "")
    # The program's link in small (cmake/cuda_probe/), with the object that nvcc compiled.
    try_compile(linked PROJECT gpurand_cuda_probe
                SOURCE_DIR "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cuda_probe"
                BINARY_DIR "${work}/link"
                CMAKE_FLAGS "-DGPURAND_CUDA_PROBE_OBJECT=${work}/probe.o"
                            "-DCMAKE_CUDA_RUNTIME_LIBRARY=${CMAKE_CUDA_RUNTIME_LIBRARY}"
                            "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
                            "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
                            "-DCMAKE_CXX_STANDARD_LIBRARIES=${CMAKE_CXX_STANDARD_LIBRARIES}"
                            "-DCMAKE_CUDA_ARCHITECTURES=${CMAKE_CUDA_ARCHITECTURES}"
                            "-DCMAKE_CUDA_FLAGS=${CMAKE_CUDA_FLAGS}"
                OUTPUT_VARIABLE output)
    if(NOT linked)
      string(CONCAT reason
             "the host side that ${gpurand_nvcc} compiles does not link into a program with "
             "the C++ compiler, ${CMAKE_CXX_COMPILER}, and its libraries:\n${output}")
    else()
      gpurand_cuda_device_code("${output}")
      set(GPURAND_CUDA_MACHINE_CODE "${GPURAND_CUDA_MACHINE_CODE}" PARENT_SCOPE)
      set(GPURAND_CUDA_PTX "${GPURAND_CUDA_PTX}" PARENT_SCOPE)
    endif()
  endif()
  if(NOT reason STREQUAL "")
    set(${out_reason} "${reason}" PARENT_SCOPE)
    return()
  endif()
  set(GPURAND_CUDA_PROBED "${gpurand_cuda_probe_key}" CACHE INTERNAL "")
  set(GPURAND_CUDA_PROBED_ARCHITECTURES "${GPURAND_CUDA_ARCHITECTURES}" CACHE INTERNAL "")
  set(GPURAND_CUDA_PROBED_MACHINE_CODE "${GPURAND_CUDA_MACHINE_CODE}" CACHE INTERNAL "")
  set(GPURAND_CUDA_PROBED_PTX "${GPURAND_CUDA_PTX}" CACHE INTERNAL "")
endfunction()
