# Installing and packaging: the manual pages, the example configuration and the documents that
# go with the programs (each program's own CMakeLists.txt installs the program into bin/), and
# the Debian package that `cpack -G DEB` builds from the same install rules.

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
  return()
endif()

find_program(MARVOL_GZIP gzip)
add_subdirectory(man)

# The MIT licence, in the Debian copyright file's format (LICENSE holds the same text).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A native Debian package keeps its change log as share/doc/<package>/changelog.gz.
if(MARVOL_GZIP)
  set(marvol_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(
    OUTPUT ${marvol_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${MARVOL_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${marvol_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(marvol_changelog ALL DEPENDS ${marvol_changelog})
  install(FILES ${marvol_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME marvol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the marvol developers")
set(CPACK_PACKAGE_CONTACT "the marvol developers <marvol@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ranked bulletin of the towns a bulletin-board host's callers come from")
set(CPACK_PACKAGE_DESCRIPTION
    "marvol is a nightly batch utility for the operator (sysop) of a dial-up
bulletin-board system. One run reads the host's binary users file, works out
each caller's US state or Canadian province from the telephone area code,
tallies callers, calls, messages, uploads and downloads per town, and writes
a ranked, paged bulletin in code page 437 with the host's @X colour codes.
.
The package also holds marvol-view, which shows a bulletin as a caller would
see it (in the terminal, as HTML or as PNG), and make-users, which writes
synthetic users files for trying marvol out.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Worked out from the installed binaries by dpkg-shlibdeps (package dpkg-dev): libansilove1 is
# listed only when marvol-view links it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)

include(CPack)
