# Installation in the usual places under any prefix, and the Debian package (cpack -G DEB).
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

set(CPACK_PACKAGE_NAME gpurand)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "uniform random doubles from a CUDA kernel")
set(CPACK_PACKAGE_DESCRIPTION
    "gpurand prints uniformly distributed pseudo-random doubles in (0, 1], generated with \
cuRAND's XORWOW generator, one draw per GPU thread, on an NVIDIA GPU where the driver \
reports one and on an emulated CUDA device on the CPU everywhere else.")
set(CPACK_PACKAGE_CONTACT "gpurand developers <gpurand@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The C library and whatever else the program is linked against, as dpkg-shlibdeps finds it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/packaging_deb_tools.cmake")
# The texts need the Russian locale for the decimal comma; the GPU needs the driver, which
# the statically linked CUDA runtime loads when it is there.
set(gpurand_suggests "locales")
if(GPURAND_WITH_CUDA)
  string(APPEND gpurand_suggests ", libcuda1")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${gpurand_suggests}")
# A package is for the machine that the build targets. Its architecture is Debian's name for
# the compiler's multiarch triplet (CPack alone asks the build machine's dpkg), and in a cross
# build dpkg-shlibdeps looks first where the cross linker found the target's libraries, as the
# target's own C library need not be installed here.
find_program(DPKG_ARCHITECTURE dpkg-architecture)
if(DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(
    COMMAND "${DPKG_ARCHITECTURE}" --host-type "${CMAKE_LIBRARY_ARCHITECTURE}" --query DEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()
if(CMAKE_CROSSCOMPILING)
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(WARNING "No Debian architecture for '${CMAKE_LIBRARY_ARCHITECTURE}' "
                    "(dpkg-architecture, from dpkg-dev): cpack -G DEB would label the package "
                    "with the build machine's")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
endif()

include(CPack)
