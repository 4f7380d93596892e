# SPDX-License-Identifier: MIT
# Installation in the usual places under any prefix: into ~/.local, or /usr for the Debian
# package (debian/rules).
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

