# cpack reads this before each package generator. Without dpkg-shlibdeps, or without the
# file utility that picks the programs out for it, CPack would build a .deb with no Depends
# at all and say nothing: refuse instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
  find_program(FILE_EXECUTABLE file)
  set(missing_tools "")
  set(missing_packages "")
  if(NOT SHLIBDEPS_EXECUTABLE)
    list(APPEND missing_tools dpkg-shlibdeps)
    list(APPEND missing_packages dpkg-dev)
  endif()
  if(NOT FILE_EXECUTABLE)
    list(APPEND missing_tools file)
    list(APPEND missing_packages file)
  endif()
  if(missing_packages)
    list(JOIN missing_tools " and " missing_tools)
    list(JOIN missing_packages " " missing_packages)
    message(FATAL_ERROR
      "The Debian package's Depends need ${missing_tools}, which cannot be found. "
      "Install them as root with:\n  apt-get install ${missing_packages}")
  endif()
endif()
