# SPDX-License-Identifier: MIT
# Run with cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P: what the build makes of
# CMAKE_CUDA_ARCHITECTURES, against an nvcc that lists a known set of architectures.
include("${SOURCE}/gpu/cuda_probe.cmake")

file(WRITE "${WORK}/nvcc" [=[#!/bin/sh
[ "$1" = --list-gpu-arch ] || exit 1
printf 'compute_90\ncompute_35\ncompute_52\ncompute_100\ncompute_60\ncompute_37\n'
]=])
file(CHMOD "${WORK}/nvcc" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/silent-nvcc" "#!/bin/sh\nexit 1\n")
file(CHMOD "${WORK}/silent-nvcc" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(failures 0)
function(expect nvcc requested expected expected_oldest_rule expected_error)
  set(CMAKE_CUDA_ARCHITECTURES "${requested}")
  gpurand_resolve_cuda_architectures("${WORK}/${nvcc}" got oldest_rule error)
  if(NOT got STREQUAL expected OR NOT oldest_rule STREQUAL expected_oldest_rule
     OR NOT error MATCHES "${expected_error}")
    message(SEND_ERROR "'${requested}' with ${nvcc}: got '${got}' (oldest rule ${oldest_rule}, "
                       "error '${error}'), expected '${expected}' (${expected_oldest_rule}, "
                       "'${expected_error}')")
  endif()
endfunction()

expect(nvcc "" "35" TRUE "^$")
expect(nvcc "all" "35-real;37-real;52-real;60-real;90-real;100" FALSE "^$")
expect(nvcc "all-major" "60-real;90-real;100" FALSE "^$")
expect(nvcc "75;86-real;90a-virtual" "75;86-real;90a-virtual" FALSE "^$")
expect(nvcc "sm_75" "" FALSE "not a list of architectures")
expect(nvcc "75;" "" FALSE "not a list of architectures")
expect(silent-nvcc "" "" FALSE "--list-gpu-arch named no architecture")
expect(silent-nvcc "all" "" FALSE "--list-gpu-arch named no architecture")
expect(silent-nvcc "native" "" FALSE "found no GPU")

gpurand_gencode_options("35;86-real;90a-virtual" options)
set(expected "-gencode=arch=compute_35,code=[sm_35,compute_35]"
             "-gencode=arch=compute_86,code=sm_86"
             "-gencode=arch=compute_90a,code=compute_90a")
if(NOT options STREQUAL expected)
  message(SEND_ERROR "gencode options: got '${options}', expected '${expected}'")
endif()
