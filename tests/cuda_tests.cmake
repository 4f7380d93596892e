# SPDX-License-Identifier: MIT
# Tests of the CUDA flavour: the device code as it ships, and, labelled gpu, the kernel and
# the program on a real GPU or on GPGPU-Sim (skipped, and shown as skipped, where the runtime
# finds no device).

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

# GPGPU-Sim stands in for the GPU where none is at hand: it replaces the shared runtime and
# runs the device code's PTX. The tests, and the program they start, then run through
# on_gpu_simulator.sh, each in a folder of its own, once on every GPU that the simulator's
# tested configurations model.
set(GPURAND_GPU_SIMULATOR "" CACHE PATH
  "A built GPGPU-Sim (its GPGPUSIM_ROOT, with lib/ and configs/) to run the gpu tests on")
set(gpu_launcher "")
if(GPURAND_GPU_SIMULATOR)
  if(NOT CMAKE_CUDA_RUNTIME_LIBRARY STREQUAL "Shared" OR
     NOT CMAKE_CUDA_COMPILER_VERSION MATCHES "^11\\.")
    message(FATAL_ERROR "GPURAND_GPU_SIMULATOR: GPGPU-Sim replaces CUDA 11's shared runtime; "
                        "build with CUDA 11 and -DCMAKE_CUDA_RUNTIME_LIBRARY=Shared")
  endif()
  file(GLOB simulator_runtime "${GPURAND_GPU_SIMULATOR}/lib/*/*/release/libcudart.so")
  file(GLOB simulator_configs CONFIGURE_DEPENDS
    "${GPURAND_GPU_SIMULATOR}/configs/tested-cfgs/*/gpgpusim.config")
  if(NOT simulator_runtime OR NOT simulator_configs)
    message(FATAL_ERROR "GPURAND_GPU_SIMULATOR (${GPURAND_GPU_SIMULATOR}) holds no built "
                        "GPGPU-Sim: no lib/*/*/release/libcudart.so or "
                        "configs/tested-cfgs/*/gpgpusim.config")
  endif()
  list(GET simulator_runtime 0 simulator_runtime)
  get_filename_component(simulator_lib "${simulator_runtime}" DIRECTORY)
  set(gpu_launcher bash "${CMAKE_CURRENT_SOURCE_DIR}/on_gpu_simulator.sh" "${simulator_lib}")
endif()
set(gpu_launcher_words "")
foreach(word IN LISTS gpu_launcher)
  string(APPEND gpu_launcher_words "\"${word}\", ")
endforeach()

add_executable(gpu_tests gpu_end_to_end_test.cpp gpu_kernel_test.cu)
target_link_libraries(gpu_tests PRIVATE
  gpurand_test_support gpurand_core gpurand_warnings GTest::gtest_main)
if(gpu_launcher)
  # The launcher starts the tests' own process and, through GPURAND_GPU_LAUNCHER, every run
  # of the program.
  set_target_properties(gpu_tests PROPERTIES CROSSCOMPILING_EMULATOR "${gpu_launcher}")
endif()
target_compile_definitions(gpu_tests PRIVATE
  # C++ only: nvcc would split the words at their commas.
  $<$<COMPILE_LANGUAGE:CXX>:GPURAND_GPU_LAUNCHER=${gpu_launcher_words}>
  GPURAND_TEST_ON_GPU_SIMULATOR=$<BOOL:${GPURAND_GPU_SIMULATOR}>)
if(gpu_launcher)
  # The simulator reads its configuration as the program starts, so even listing the tests
  # needs one: each configuration runs them all, in one test named after it.
  foreach(config_file IN LISTS simulator_configs)
    get_filename_component(config "${config_file}" DIRECTORY)
    get_filename_component(config_name "${config}" NAME)
    add_test(NAME OnGpuSimulator.${config_name} COMMAND gpu_tests)
    set_tests_properties(OnGpuSimulator.${config_name} PROPERTIES LABELS gpu
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ENVIRONMENT "GPURAND_GPU_SIMULATOR_CONFIG=${config}")
  endforeach()
else()
  # gtest_discover_tests marks GTEST_SKIP's tests as skipped itself.
  gtest_discover_tests(gpu_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS gpu)
endif()
