# SPDX-License-Identifier: MIT
# Run with cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P: the architecture that
# the build chooses when none is requested, against nvcc stand-ins that list a known set, and
# the nvcc flags that a request makes, or why it is refused before CMake would stop on it.
cmake_minimum_required(VERSION 3.25)
include("${SOURCE}/cmake/cuda_probe.cmake")

file(WRITE "${WORK}/nvcc" [=[#!/bin/sh
[ "$1" = --list-gpu-arch ] || exit 1
printf 'compute_90\ncompute_100\ncompute_52\ncompute_35\ncompute_60\ncompute_37\n'
]=])
file(WRITE "${WORK}/silent-nvcc" "#!/bin/sh\nexit 1\n")
foreach(nvcc IN ITEMS nvcc silent-nvcc)
  file(CHMOD "${WORK}/${nvcc}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()

function(expect nvcc expected)
  gpurand_oldest_cuda_architecture("${WORK}/${nvcc}" got)
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "the oldest architecture of ${nvcc}: got '${got}', expected '${expected}'")
  endif()
endfunction()

expect(nvcc "35")
expect(silent-nvcc "")

# A request (its list written with commas), the flags it makes (joined by spaces), and a
# phrase of its refusal ("" for none).
set(generate "--generate-code=arch=compute")
set(each_kind "${generate}_75,code=[compute_75,sm_75] ${generate}_86,code=[sm_86]")
string(APPEND each_kind " ${generate}_90,code=[compute_90]")
foreach(row IN ITEMS
    "75|${generate}_75,code=[compute_75,sm_75]|"
    "75,86-real,90-virtual|${each_kind}|"
    "90a-real|${generate}_90a,code=[sm_90a]|"
    "all|-arch=all|" "all-major|-arch=all-major|" "native|-arch=native|"
    "OFF||"
    "|| is empty"
    "sm_75||, not sm_75"
    "75,compute_80||(75;compute_80) takes a list of architecture numbers"
    "all,75||, not all")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 request)
  list(GET row 1 expected_flags)
  list(GET row 2 expected_reason)
  string(REPLACE "," ";" request "${request}")
  gpurand_cuda_architecture_flags("${request}" flags reason)
  string(JOIN " " flags ${flags})
  if(NOT flags STREQUAL expected_flags)
    message(SEND_ERROR "architectures '${request}': flags '${flags}', expected '${expected_flags}'")
  endif()
  if(expected_reason STREQUAL "")
    if(NOT reason STREQUAL "")
      message(SEND_ERROR "architectures '${request}' refused: ${reason}")
    endif()
  else()
    string(FIND "${reason}" "${expected_reason}" at)
    if(at EQUAL -1 OR NOT reason MATCHES "^CMAKE_CUDA_ARCHITECTURES")
      message(SEND_ERROR
              "architectures '${request}': reason '${reason}', expected '${expected_reason}'")
    endif()
  endif()
endforeach()
