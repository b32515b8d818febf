# Link-time optimisation: in the `release` preset only (MARVOL_LTO=ON).
#
# It lets the many small field readers and index hints inline across files, but end to end it
# buys nothing measurable so far (ARCHITECTURE.md, "Fast paths and their figures"), while every
# program linked from its objects, each test program among them, costs seconds of processor time
# at every link: GCC's linker plugin optimises at link time whatever objects carry its
# intermediate code, fat objects too, so it cannot be kept to the shipped programs. A plain build,
# and with it the edit-build-test loop, goes without.
if(MARVOL_LTO STREQUAL "AUTO")
  # Left in the cache by a build of when AUTO linked the shipped programs with it.
  set(MARVOL_LTO OFF CACHE BOOL "Link every target with link-time optimisation (the release preset)" FORCE)
endif()
option(MARVOL_LTO "Link every target with link-time optimisation (the release preset)" OFF)
if(MARVOL_LTO)
  if(NOT marvol_sanitize MATCHES "^(off|no|false|0|)$" OR MARVOL_FUZZ)
    message(FATAL_ERROR "MARVOL_LTO is for uninstrumented builds: leave out MARVOL_SANITIZE and MARVOL_FUZZ")
  endif()
  include(CheckIPOSupported)
  check_ipo_supported(RESULT marvol_lto_supported OUTPUT marvol_lto_output LANGUAGES CXX)
  if(NOT marvol_lto_supported)
    message(FATAL_ERROR "MARVOL_LTO: this compiler cannot: ${marvol_lto_output}")
  endif()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  # GCC 12 reports string copies in inlined std::string code as reading past a 16-byte buffer,
  # a false positive that only link-time inlining shows. Warnings found while optimising at link
  # time are errors too when warnings are.
  add_link_options($<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overread>)
  if(MARVOL_WERROR)
    add_link_options(-Werror)
  endif()
  message(STATUS "marvol: every target is linked with link-time optimisation")
endif()
