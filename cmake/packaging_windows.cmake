# The Windows package that `cpack -G ZIP` builds from the cross-build: marvol-VERSION-win64.zip,
# one directory holding the three programs, the README, the licence and an example
# MARVOL.CFG in the DOS form a Windows sysop writes, with CR LF line ends (-text in
# .gitattributes keeps them).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/MARVOL.CFG DESTINATION .)

set(CPACK_PACKAGE_NAME marvol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "marvol developers")
set(CPACK_PACKAGE_FILE_NAME marvol-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)

include(CPack)
