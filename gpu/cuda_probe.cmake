# Finding a CUDA compiler and trying it before the CUDA language is enabled: enabling a
# compiler that cannot build our device code would stop the configuration, and the
# emulated device needs no CUDA at all.

# CMAKE_CUDA_COMPILER, then CUDACXX, then the toolkit's usual home, then PATH.
function(gpurand_find_cuda_compiler out)
  if(CMAKE_CUDA_COMPILER)
    set(candidate "${CMAKE_CUDA_COMPILER}")
  elseif(DEFINED ENV{CUDACXX} AND NOT "$ENV{CUDACXX}" STREQUAL "")
    set(candidate "$ENV{CUDACXX}")
  elseif(EXISTS /usr/local/cuda/bin/nvcc)
    set(candidate /usr/local/cuda/bin/nvcc)
  else()
    set(candidate nvcc)
  endif()
  if(NOT IS_ABSOLUTE "${candidate}")
    find_program(gpurand_found_nvcc "${candidate}" NO_CACHE)
    set(candidate "${gpurand_found_nvcc}")
  endif()
  if(candidate AND NOT EXISTS "${candidate}")
    set(candidate "")
  endif()
  set(${out} "${candidate}" PARENT_SCOPE)
endfunction()

# The architectures that nvcc --list-gpu-arch names, as numbers in ascending order.
function(gpurand_listed_cuda_architectures nvcc out)
  execute_process(COMMAND "${nvcc}" --list-gpu-arch OUTPUT_VARIABLE listed ERROR_QUIET
                  RESULT_VARIABLE result)
  set(numbers "")
  if(result EQUAL 0)
    string(REGEX MATCHALL "compute_[0-9]+" listed "${listed}")
    foreach(arch IN LISTS listed)
      string(REPLACE "compute_" "" arch "${arch}")
      list(APPEND numbers "${arch}")
    endforeach()
    list(REMOVE_DUPLICATES numbers)
    list(SORT numbers COMPARE NATURAL)
  endif()
  set(${out} "${numbers}" PARENT_SCOPE)
endfunction()

# What CMAKE_CUDA_ARCHITECTURES asks for, as NN, NN-real and NN-virtual entries. Unset, it
# is the oldest architecture the toolkit supports, as machine code plus its PTX, which the
# driver compiles for any later GPU. Sets ${out} and ${out_error}, and ${out_oldest_rule}
# when that rule chose.
function(gpurand_resolve_cuda_architectures nvcc out out_oldest_rule out_error)
  set(requested "${CMAKE_CUDA_ARCHITECTURES}")
  set(resolved "")
  set(error "")
  set(oldest_rule FALSE)
  if(requested STREQUAL "native")
    get_filename_component(bin "${nvcc}" DIRECTORY)
    execute_process(COMMAND "${bin}/__nvcc_device_query" OUTPUT_VARIABLE found ERROR_QUIET
                    RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "," ";" found "${found}")
    if(NOT result EQUAL 0 OR NOT found MATCHES "^[0-9]+(;[0-9]+)*$")
      set(error "CMAKE_CUDA_ARCHITECTURES is native, and ${bin}/__nvcc_device_query found no GPU")
    else()
      list(REMOVE_DUPLICATES found)
      list(TRANSFORM found APPEND "-real" OUTPUT_VARIABLE resolved)
    endif()
  elseif(requested STREQUAL "" OR requested MATCHES "^all(-major)?$")
    gpurand_listed_cuda_architectures("${nvcc}" listed)
    if(requested STREQUAL "all-major")
      list(FILTER listed INCLUDE REGEX "0$")
    endif()
    if(listed STREQUAL "")
      set(error "${nvcc} --list-gpu-arch named no architecture: set CMAKE_CUDA_ARCHITECTURES")
    elseif(requested STREQUAL "")
      list(GET listed 0 resolved)
      set(oldest_rule TRUE)
    else()
      # Machine code for each, and the PTX of the newest for GPUs yet to come.
      list(POP_BACK listed newest)
      list(TRANSFORM listed APPEND "-real" OUTPUT_VARIABLE resolved)
      list(APPEND resolved "${newest}")
    endif()
  elseif(requested MATCHES "^[0-9]+[a-z]?(-real|-virtual)?(;[0-9]+[a-z]?(-real|-virtual)?)*$")
    set(resolved "${requested}")
  else()
    string(CONCAT error "CMAKE_CUDA_ARCHITECTURES is '${requested}', not a list of "
                        "architectures (such as 75;86-real;90-virtual), all, all-major or native")
  endif()
  set(${out} "${resolved}" PARENT_SCOPE)
  set(${out_oldest_rule} "${oldest_rule}" PARENT_SCOPE)
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

# nvcc's -gencode options for NN, NN-real and NN-virtual entries.
function(gpurand_gencode_options architectures out)
  set(options "")
  foreach(entry IN LISTS architectures)
    string(REGEX MATCH "^[0-9]+[a-z]?" arch "${entry}")
    if(entry MATCHES "-real$")
      list(APPEND options "-gencode=arch=compute_${arch},code=sm_${arch}")
    elseif(entry MATCHES "-virtual$")
      list(APPEND options "-gencode=arch=compute_${arch},code=compute_${arch}")
    else()
      list(APPEND options "-gencode=arch=compute_${arch},code=[sm_${arch},compute_${arch}]")
    endif()
  endforeach()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

# Where the host compiler finds cuda_runtime_api.h when nvcc compiles, and which CUDA
# release that header belongs to.
function(gpurand_cuda_header_in_use nvcc env work out)
  file(WRITE "${work}/header.cu" "#include <cuda_runtime_api.h>\n")
  execute_process(COMMAND ${env} "${nvcc}" -M "${work}/header.cu" OUTPUT_VARIABLE depends
                  ERROR_QUIET)
  string(REGEX MATCH "[^ \t\n\\\\]*cuda_runtime_api\\.h" header "${depends}")
  set(found "${header}")
  if(header AND EXISTS "${header}")
    file(STRINGS "${header}" version REGEX "#define CUDART_VERSION +[0-9]+")
    string(REGEX MATCH "[0-9]+$" version "${version}")
    if(version)
      math(EXPR major "${version} / 1000")
      math(EXPR minor "${version} % 1000 / 10")
      set(found "${header} (CUDA ${major}.${minor})")
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether the objects that nvcc builds link with the C++ compiler's own libraries, as the
# program links: the C++ compiler links it, statically with its C++ library, while nvcc
# compiles the kernel's host side with a host compiler of its own, which can be another GCC
# (Debian 13's CUDA 12.4 takes GCC 13 beside the system's GCC 14). Sets ${out_reason} to ""
# or to why not.
function(gpurand_probe_cuda_host_link nvcc env options work out_reason)
  file(WRITE "${work}/host_side.cu" [=[
#include <stdexcept>
#include <string>
__global__ void probe(double* out) { out[threadIdx.x] = 1.0; }
std::string probeLaunch(int threads) {
  if (threads > 1024) throw std::invalid_argument(std::to_string(threads));
  probe<<<1, threads>>>(nullptr);
  return std::to_string(threads);
}
]=])
  file(WRITE "${work}/main.cpp" [=[
#include <string>
std::string probeLaunch(int threads);
int main(int argc, char**) { return probeLaunch(argc).empty() ? 1 : 0; }
]=])
  separate_arguments(cxx_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  separate_arguments(linker_flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
  # The toolkit's library folders, as nvcc itself passes them on to a link.
  execute_process(COMMAND ${env} "${nvcc}" -std=c++17 ${options} -dryrun -c
                          "${work}/host_side.cu" -o "${work}/host_side.o"
                  OUTPUT_VARIABLE dryrun ERROR_VARIABLE dryrun)
  string(REGEX MATCH "#\\$ LIBRARIES=([^\n]*)" libraries "${dryrun}")
  separate_arguments(libraries UNIX_COMMAND "${CMAKE_MATCH_1}")

  execute_process(
    COMMAND ${env} "${nvcc}" -std=c++17 ${options} -c "${work}/host_side.cu"
                   -o "${work}/host_side.o"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    execute_process(
      COMMAND "${CMAKE_CXX_COMPILER}" -std=c++17 ${cxx_flags} -c "${work}/main.cpp"
                                      -o "${work}/main.o"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  endif()
  if(result EQUAL 0)
    execute_process(
      COMMAND "${CMAKE_CXX_COMPILER}" ${cxx_flags} "${work}/main.o" "${work}/host_side.o"
              -o "${work}/linked" ${linker_flags} -static-libstdc++ -static-libgcc
              ${libraries} -lcudart_static -lrt -lpthread -ldl
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  endif()
  if(NOT result EQUAL 0)
    string(STRIP "${output}" output)
    string(CONCAT reason "the host side that ${nvcc} compiles does not link into a program "
                         "with the C++ compiler, ${CMAKE_CXX_COMPILER}, and its libraries:\n"
                         "${output}")
    set(${out_reason} "${reason}" PARENT_SCOPE)
    return()
  endif()
  set(${out_reason} "" PARENT_SCOPE)
endfunction()

# Compiles and links a kernel for the requested architectures with nvcc's own tools and the
# static CUDA runtime, checks that the CUDA headers the compile sees are nvcc's own, and that
# its objects link with the C++ compiler's libraries.
# Sets ${out_reason} to why nvcc is unusable, or to "" and then GPURAND_CUDA_ARCHITECTURES
# and gpurand_cuda_oldest_rule in the caller's scope. A success is remembered for the same
# compiler, request and flags.
function(gpurand_probe_cuda_compiler nvcc out_reason)
  string(JOIN "|" key "${nvcc}" "${CMAKE_CUDA_ARCHITECTURES}" "${CMAKE_CUDA_HOST_COMPILER}"
              "${CMAKE_CUDA_FLAGS}" "${CMAKE_CXX_FLAGS}" "${CMAKE_EXE_LINKER_FLAGS}")
  if(DEFINED CACHE{GPURAND_CUDA_PROBED} AND GPURAND_CUDA_PROBED STREQUAL key)
    set(GPURAND_CUDA_ARCHITECTURES "${GPURAND_CUDA_PROBED_ARCHITECTURES}" PARENT_SCOPE)
    set(gpurand_cuda_oldest_rule "${GPURAND_CUDA_PROBED_OLDEST_RULE}" PARENT_SCOPE)
    set(${out_reason} "" PARENT_SCOPE)
    return()
  endif()

  execute_process(COMMAND "${nvcc}" --version RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(STRIP "${output}" output)
    set(${out_reason} "${nvcc} does not run: --version ended with ${result} ${output}"
        PARENT_SCOPE)
    return()
  endif()

  gpurand_resolve_cuda_architectures("${nvcc}" architectures oldest_rule error)
  if(error)
    set(${out_reason} "${error}" PARENT_SCOPE)
    return()
  endif()

  gpurand_gencode_options("${architectures}" options)
  if(oldest_rule)
    list(APPEND options -Wno-deprecated-gpu-targets)
  endif()
  if(CMAKE_CUDA_HOST_COMPILER)
    list(APPEND options "-ccbin=${CMAKE_CUDA_HOST_COMPILER}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CUDA_FLAGS}")
  list(APPEND options ${flags})
  get_filename_component(bin "${nvcc}" DIRECTORY)
  set(env "${CMAKE_COMMAND}" -E env "PATH=${bin}:$ENV{PATH}")
  set(work "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/gpurand-cuda-probe")
  file(WRITE "${work}/probe.cu" [=[
#include <cuda_runtime.h>
#if CUDART_VERSION != __CUDACC_VER_MAJOR__ * 1000 + __CUDACC_VER_MINOR__ * 10
#error "gpurand: the CUDA headers in use are not this nvcc's own"
#endif
__global__ void probe(double* out) { out[threadIdx.x] = 1.0; }
int main() { probe<<<1, 1>>>(nullptr); }
]=])
  execute_process(COMMAND ${env} "${nvcc}" -std=c++17 ${options} -cudart static
                          "${work}/probe.cu" -o "${work}/probe"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    if(output MATCHES "not this nvcc's own")
      gpurand_cuda_header_in_use("${nvcc}" "${env}" "${work}" header)
      string(CONCAT reason
             "the CUDA headers that ${nvcc} compiles with belong to another toolkit: the host "
             "compiler finds ${header} before nvcc's own. Build where that folder holds no "
             "CUDA headers (a private mount namespace can hide it), or choose the toolkit "
             "that they belong to.")
    else()
      string(STRIP "${output}" output)
      set(reason "${nvcc} cannot compile device code for ${architectures}:\n${output}")
    endif()
    set(${out_reason} "${reason}" PARENT_SCOPE)
    return()
  endif()
  gpurand_probe_cuda_host_link("${nvcc}" "${env}" "${options}" "${work}" reason)
  if(reason)
    set(${out_reason} "${reason}" PARENT_SCOPE)
    return()
  endif()

  set(GPURAND_CUDA_PROBED "${key}" CACHE INTERNAL "")
  set(GPURAND_CUDA_PROBED_ARCHITECTURES "${architectures}" CACHE INTERNAL "")
  set(GPURAND_CUDA_PROBED_OLDEST_RULE "${oldest_rule}" CACHE INTERNAL "")
  set(GPURAND_CUDA_ARCHITECTURES "${architectures}" PARENT_SCOPE)
  set(gpurand_cuda_oldest_rule "${oldest_rule}" PARENT_SCOPE)
  set(${out_reason} "" PARENT_SCOPE)
endfunction()
