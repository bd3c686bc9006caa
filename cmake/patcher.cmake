# What every build of the programs shares, whichever configure reads it:
# the top level (the host programs, the DOS programs, the documents, the
# packages and the tests) and each cross build's project of its own (the
# Windows programs in platform/win, the ARM Linux programs in
# platform/posix/cross, the fuzz targets in tests/fuzz). Read before
# project(), so that the version is there for it.

# The release. The packages, the documents and the programs' title lines
# take it from here.
set(PATCHER_VERSION 1.20)

# The programs, each named as its profile: profiles/NAME.cpp holds the
# game's profile, profiles/NAME_build.cpp binds the program to it.
set(PATCHER_PROGRAMS keldra vansor)

get_filename_component(PATCHER_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# One set of warnings for every build: host, DOS, Windows, the ARM Linuxes.
set(PATCHER_WARNINGS -Wall -Wextra -Wshadow)
# The C++ that every build of the programs is written in: no exceptions,
# no run-time type information.
set(PATCHER_CXX_SUBSET -fno-exceptions -fno-rtti)
# A failure check at the end of a function must stay a call: the report
# names the place just after it through its return address, which a tail
# call (a jump) would leave pointing into the caller's caller.
set(PATCHER_KEEP_CALLS -fno-optimize-sibling-calls)

# The program logic: the same files build for every platform, so they see
# only the compiler's freestanding headers.
set(CORE_SOURCES
  app/dead_zone.cpp
  app/program.cpp
  patcher/byte_stream.cpp
  patcher/locator.cpp
  patcher/patch_writer.cpp)
list(TRANSFORM CORE_SOURCES PREPEND ${PATCHER_SOURCE_DIR}/)
set(PROFILE_SOURCES ${PATCHER_PROGRAMS})
list(TRANSFORM PROFILE_SOURCES PREPEND ${PATCHER_SOURCE_DIR}/profiles/)
list(TRANSFORM PROFILE_SOURCES APPEND .cpp)

# After project(): patcher_core_flags, an INTERFACE target with the flags
# and include folders of the program logic (the source tree, and the
# version header made here), which whatever compiles the logic links.
macro(patcher_common)
  configure_file(${PATCHER_SOURCE_DIR}/profiles/version.h.in
    ${CMAKE_BINARY_DIR}/generated/profiles/version.h @ONLY)
  add_library(patcher_core_flags INTERFACE)
  target_include_directories(patcher_core_flags INTERFACE ${PATCHER_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(patcher_core_flags INTERFACE ${PATCHER_WARNINGS}
    -ffreestanding ${PATCHER_CXX_SUBSET} ${PATCHER_KEEP_CALLS})
endmacro()

# patcher_core_library(NAME [OBJECT] [OPTIONS...]): the program logic and
# the profiles as one library, with a platform's further options; what
# links it sees its include folders, not its flags.
function(patcher_core_library name)
  set(kind STATIC)
  set(options ${ARGN})
  if("${ARGV1}" STREQUAL "OBJECT")
    set(kind OBJECT)
    list(REMOVE_AT options 0)
  endif()
  add_library(${name} ${kind} ${CORE_SOURCES} ${PROFILE_SOURCES})
  target_link_libraries(${name} PRIVATE patcher_core_flags)
  target_include_directories(${name} PUBLIC ${PATCHER_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${options})
endfunction()

# patcher_program(TARGET PROGRAM OUTPUT_DIR SOURCES... [LIBRARIES ...]
# [COMPILE_OPTIONS ...] [LINK_OPTIONS ...]): the program of one profile,
# named as the program, in OUTPUT_DIR, from a platform's sources and
# libraries (the program logic among them).
function(patcher_program target program output_dir)
  cmake_parse_arguments(PARSE_ARGV 3 P "" "" "LIBRARIES;COMPILE_OPTIONS;LINK_OPTIONS")
  add_executable(${target} ${P_UNPARSED_ARGUMENTS}
    ${PATCHER_SOURCE_DIR}/profiles/${program}_build.cpp)
  target_link_libraries(${target} PRIVATE patcher_core_flags ${P_LIBRARIES})
  target_compile_options(${target} PRIVATE ${P_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${P_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

# The command that prints each file's size in bytes, as a build step.
set(PATCHER_PRINT_SIZES ${CMAKE_COMMAND} -P ${PATCHER_SOURCE_DIR}/cmake/print_sizes.cmake)
