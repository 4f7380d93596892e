# SPDX-License-Identifier: MIT
# Run with cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P: the architecture that
# the build chooses when none is requested, against nvcc stand-ins that list a known set.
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
