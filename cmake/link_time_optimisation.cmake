# Link-time optimisation, for the shipped programs only.
#
# It lets the many small field readers and index hints inline across files (end to end it buys
# nothing measurable so far: ARCHITECTURE.md, "Fast paths and their figures"), but a program
# linked that way costs seconds of processor time at every link. So only the programs a sysop runs are linked with it: their libraries are compiled
# to GCC's fat objects, which hold the optimiser's intermediate code beside ordinary machine
# code, and the tests and the benchmark program link the machine code as usual, so an edit
# relinks them in a moment. Clang 14 makes no fat objects: its builds go without.
#
# MARVOL_LTO: AUTO (a Release build with GCC, without sanitizers or fuzzing), ON or OFF.
set(MARVOL_LTO AUTO CACHE STRING "Link the shipped programs with link-time optimisation: AUTO, ON or OFF")
set_property(CACHE MARVOL_LTO PROPERTY STRINGS AUTO ON OFF)

set(marvol_lto OFF)
if(MARVOL_LTO STREQUAL "AUTO")
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
     AND marvol_sanitize MATCHES "^(off|no|false|0|)$" AND NOT MARVOL_FUZZ
     AND NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION)
    set(marvol_lto ON)
  endif()
elseif(MARVOL_LTO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "MARVOL_LTO=ON needs GCC, whose fat objects let the tests link without it")
  endif()
  set(marvol_lto ON)
endif()
if(marvol_lto)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT marvol_lto OUTPUT marvol_lto_output LANGUAGES CXX)
  if(NOT marvol_lto)
    message(STATUS "marvol: no link-time optimisation: ${marvol_lto_output}")
  endif()
endif()
if(marvol_lto)
  message(STATUS "marvol: the shipped programs are linked with link-time optimisation")
endif()

# marvol_link_time_optimisation(PROGRAMS targets... LIBRARIES targets...): the programs linked
# with link-time optimisation, from the libraries compiled for it.
function(marvol_link_time_optimisation)
  if(NOT marvol_lto)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "PROGRAMS;LIBRARIES" ${ARGN})
  foreach(library ${ARG_LIBRARIES})
    target_compile_options(${library} PRIVATE -flto=auto -ffat-lto-objects)
  endforeach()
  foreach(program ${ARG_PROGRAMS})
    target_compile_options(${program} PRIVATE -flto=auto)
    # GCC 12 reports string copies in inlined std::string code as reading past a 16-byte
    # buffer, a false positive that only link-time inlining shows. Warnings found while
    # optimising at link time are errors too when warnings are.
    target_link_options(${program} PRIVATE -flto=auto -Wno-stringop-overread
                        $<$<BOOL:${MARVOL_WERROR}>:-Werror>)
  endforeach()
endfunction()
