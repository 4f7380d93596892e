# SPDX-License-Identifier: MIT
# Installation in the usual places under any prefix: into ~/.local, or /usr for the Debian
# package (debian/rules).
if(SKBUILD)
  # In a wheel (pyproject.toml) the program is one of its scripts, which pip copies into the
  # environment's bin/ as it is, and the man pages and completion are its data, under the
  # environment's share/, where man and bash-completion look beside bin/.
  set(CMAKE_INSTALL_BINDIR "${SKBUILD_SCRIPTS_DIR}")
  set(CMAKE_INSTALL_DATADIR "${SKBUILD_DATA_DIR}/share")
  set(CMAKE_INSTALL_MANDIR "${SKBUILD_DATA_DIR}/share/man")
endif()
include(GNUInstallDirs)

install(TARGETS gpurand RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The man pages carry the project's version. English is the page for every locale, and man
# shows the Russian one under a Russian locale.
configure_file(cli/gpurand.1.in man/gpurand.1 @ONLY)
configure_file(cli/gpurand.ru.1.in man/ru/gpurand.1 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/gpurand.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/ru/gpurand.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
install(FILES cli/gpurand.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gpurand)

# A wheel with NVIDIA's CUDA runtime linked in carries NVIDIA's licence beside gpurand's: the
# toolkit's own, from its PyPI wheel of the runtime, NVIDIA's installer or Debian's package
# of the shared runtime, unless GPURAND_CUDA_RUNTIME_LICENSE names it, as it must where the
# toolkit keeps it elsewhere (the copyright file of Debian's nvidia-cuda-dev, unpacked alone).
if(SKBUILD AND GPURAND_WITH_CUDA)
  get_filename_component(gpurand_toolkit "${CMAKE_CUDA_COMPILER}/../.." ABSOLUTE)
  set(gpurand_cuda_licence_places
      "${gpurand_toolkit}/../../nvidia_cuda_runtime-*.dist-info/licenses/License.txt"
      "${gpurand_toolkit}/EULA.txt" "/usr/share/doc/libcudart[0-9]*/copyright")
  file(GLOB gpurand_cuda_licences ${gpurand_cuda_licence_places})
  set(gpurand_cuda_licence "")
  if(gpurand_cuda_licences)
    list(GET gpurand_cuda_licences 0 gpurand_cuda_licence)
  endif()
  set(GPURAND_CUDA_RUNTIME_LICENSE "${gpurand_cuda_licence}" CACHE FILEPATH
      "NVIDIA's licence of the CUDA runtime, for a wheel that carries it")
  if(GPURAND_CUDA_RUNTIME_LICENSE STREQUAL "")
    string(JOIN ", " gpurand_cuda_licence_places ${gpurand_cuda_licence_places})
    message(FATAL_ERROR "gpurand: the wheel carries NVIDIA's CUDA runtime, whose licence is "
                        "in none of the places where a toolkit keeps it "
                        "(${gpurand_cuda_licence_places}): name it with "
                        "-DGPURAND_CUDA_RUNTIME_LICENSE=FILE")
  elseif(NOT EXISTS "${GPURAND_CUDA_RUNTIME_LICENSE}"
         OR IS_DIRECTORY "${GPURAND_CUDA_RUNTIME_LICENSE}")
    message(FATAL_ERROR "gpurand: GPURAND_CUDA_RUNTIME_LICENSE (${GPURAND_CUDA_RUNTIME_LICENSE}) "
                        "is no file: name NVIDIA's licence of the CUDA runtime with "
                        "-DGPURAND_CUDA_RUNTIME_LICENSE=FILE")
  endif()
  message(STATUS "gpurand: NVIDIA's licence of the CUDA runtime in the wheel: "
                 "${GPURAND_CUDA_RUNTIME_LICENSE}")
  install(FILES "${GPURAND_CUDA_RUNTIME_LICENSE}" DESTINATION "${SKBUILD_METADATA_DIR}/licenses"
          RENAME NVIDIA-CUDA-runtime-licence.txt)
endif()
