# SPDX-License-Identifier: MIT
# Tests of the CUDA flavour: the device code as it ships, and, labelled gpu, the kernel and
# the program on a real GPU (skipped, and shown as skipped, where the runtime finds none).

# Each toolkit generation's cuobjdump reads only its own generation's device code.
function(gpurand_same_cuda_generation result candidate)
  execute_process(COMMAND "${candidate}" --version OUTPUT_VARIABLE version ERROR_QUIET)
  string(REGEX MATCH "^[0-9]+" wanted "${CMAKE_CUDA_COMPILER_VERSION}")
  if(NOT version MATCHES "release ${wanted}\\.")
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

get_filename_component(cuda_bin "${CMAKE_CUDA_COMPILER}" DIRECTORY)
find_program(GPURAND_CUOBJDUMP cuobjdump HINTS "${cuda_bin}"
  VALIDATOR gpurand_same_cuda_generation
  DOC "cuobjdump of the CUDA toolkit that builds the device code (nvdisasm beside it)")
if(GPURAND_CUOBJDUMP)
  set(valid TRUE)
  gpurand_same_cuda_generation(valid "${GPURAND_CUOBJDUMP}")
  if(NOT valid)
    message(FATAL_ERROR "GPURAND_CUOBJDUMP (${GPURAND_CUOBJDUMP}) is not of CUDA "
                        "${CMAKE_CUDA_COMPILER_VERSION}'s generation and cannot read its code")
  endif()
  add_test(NAME Kernel.ResourcesAndMemoryAccesses
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/check_kernel.sh" "${GPURAND_CUOBJDUMP}"
            "$<TARGET_FILE:gpurand>" ${GPURAND_CUDA_ARCHITECTURES})
  add_executable(faulty_kernel fixtures/faulty_kernel.cu)
  add_test(NAME Kernel.CheckReportsEveryFault
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/faulty_kernel_test.sh"
            "${CMAKE_CURRENT_SOURCE_DIR}/check_kernel.sh" "${GPURAND_CUOBJDUMP}"
            "$<TARGET_FILE:faulty_kernel>" ${GPURAND_CUDA_ARCHITECTURES})
else()
  add_test(NAME Kernel.ResourcesAndMemoryAccesses
    COMMAND sh -c "echo 'no cuobjdump of CUDA ${CMAKE_CUDA_COMPILER_VERSION}: \
set GPURAND_CUOBJDUMP'; exit 77")
  set_tests_properties(Kernel.ResourcesAndMemoryAccesses PROPERTIES SKIP_RETURN_CODE 77)
endif()

add_executable(gpu_tests gpu_end_to_end_test.cpp gpu_kernel_test.cu)
target_link_libraries(gpu_tests PRIVATE
  gpurand_test_support gpurand_core gpurand_warnings GTest::gtest_main)
gtest_discover_tests(gpu_tests DISCOVERY_TIMEOUT 30
  PROPERTIES LABELS gpu SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
