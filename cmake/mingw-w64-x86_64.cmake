# Cross-building the Windows programs on Debian with MinGW-w64 (package
# g++-mingw-w64-x86-64-posix: the POSIX-threads variant, which std::thread needs):
#
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-win64
#
# The programs are linked statically: marvol.exe, marvol-view.exe and make-users.exe need no
# DLL beside them. Tests run under Wine (package wine64) through cmake/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MARVOL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARVOL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARVOL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MARVOL_MINGW_PREFIX}-windres)

# Libraries and headers come from the target's tree only, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${MARVOL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the threads library inside each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs, and anything else the build runs, run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
