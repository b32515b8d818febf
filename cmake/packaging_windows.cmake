# The Windows package that `cpack -G ZIP` builds from the cross-build: marvol-VERSION-win64.zip,
# holding at its top (no folder of its own, so it unpacks into the directory the run works in)
# the three programs, their manuals as text, the README, the licence and an example MARVOL.CFG
# in the DOS form a Windows sysop writes, with CR LF line ends (-text in .gitattributes keeps
# them).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/MARVOL.CFG DESTINATION .)

# The manual pages as UTF-8 text with CR LF line ends, which Windows' own editor shows; each
# program's --help names its file.
find_program(MARVOL_GROFF groff REQUIRED)
foreach(page marvol marvol-view make-users)
  set(text ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.txt)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND sh -c "${MARVOL_GROFF} -man -Tutf8 -P-cbou \"$1\" | sed 's/$/\\r/' > \"$2\""
            sh ${PROJECT_SOURCE_DIR}/man/${page}.1 ${text}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND marvol_text_manuals ${text})
endforeach()
add_custom_target(marvol_text_manuals ALL DEPENDS ${marvol_text_manuals})
install(FILES ${marvol_text_manuals} DESTINATION .)

set(CPACK_PACKAGE_NAME marvol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "marvol developers")
set(CPACK_PACKAGE_FILE_NAME marvol-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)

include(CPack)
