# What every build of the programs shares, whichever configure reads it:
# the top level (the host programs, the DOS programs, the documents, the
# packages and the tests) and each cross build's project of its own (the
# Windows programs in platform/win, the ARM Linux programs in
# platform/posix/cross, the fuzz targets in tests/fuzz). Read before
# project(), so that the version is there for it.

# The release. The packages, the documents and the programs' title lines
# take it from here.
set(PATCHER_VERSION 1.20)

# Who makes the packages, as the Debian files name them.
set(PATCHER_MAINTAINER "Quorvane <keldra-vansor@quorvane.invalid>")

# The programs, each named as its profile: profiles/NAME.cpp holds the
# game's profile, profiles/NAME_build.cpp binds the program to it.
set(PATCHER_PROGRAMS keldra vansor)

get_filename_component(PATCHER_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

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

# After project(): the sets of flags, each an INTERFACE target that what
# it applies to links.
#   patcher_includes    the program logic's include folders: the source
#                       tree, and the version header made here
#   patcher_warnings    one set of warnings for every build
#   patcher_subset      the C++ every build of the programs is written in:
#                       no exceptions, no run-time type information
#   patcher_core_flags  the program logic's: all of the above, freestanding
#                       (the compiler's own headers only), and a failure
#                       check at the end of a function kept a call, since
#                       the report names the place just after it through
#                       its return address, which a tail call (a jump)
#                       would leave pointing into the caller's caller
macro(patcher_common)
  # No folder of the machine that builds enters a program: the source tree
  # and this build's folder are named by fixed names in the debug
  # information, __FILE__ and the assembler's output, so that the same
  # source gives the same bytes wherever it is built.
  add_compile_options(-ffile-prefix-map=${PATCHER_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  configure_file(${PATCHER_SOURCE_DIR}/profiles/version.h.in
    ${CMAKE_BINARY_DIR}/generated/profiles/version.h @ONLY)
  add_library(patcher_includes INTERFACE)
  target_include_directories(patcher_includes INTERFACE ${PATCHER_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  add_library(patcher_warnings INTERFACE)
  target_compile_options(patcher_warnings INTERFACE -Wall -Wextra -Wshadow)
  add_library(patcher_subset INTERFACE)
  target_compile_options(patcher_subset INTERFACE -fno-exceptions -fno-rtti)
  add_library(patcher_core_flags INTERFACE)
  target_compile_options(patcher_core_flags INTERFACE -ffreestanding -fno-optimize-sibling-calls)
  target_link_libraries(patcher_core_flags INTERFACE patcher_includes patcher_warnings patcher_subset)
endmacro()

# patcher_core_library(NAME [OBJECT] [FLAGS targets...] [OPTIONS options...]):
# the program logic and the profiles as one library, with a platform's
# further flags (INTERFACE targets) and options; what links it sees its
# include folders, not its flags.
function(patcher_core_library name)
  cmake_parse_arguments(PARSE_ARGV 1 P "OBJECT" "" "FLAGS;OPTIONS")
  set(kind STATIC)
  if(P_OBJECT)
    set(kind OBJECT)
  endif()
  add_library(${name} ${kind} ${CORE_SOURCES} ${PROFILE_SOURCES})
  target_link_libraries(${name} PRIVATE patcher_core_flags ${P_FLAGS} PUBLIC patcher_includes)
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
endfunction()

# patcher_program(TARGET PROGRAM OUTPUT_DIR SOURCES... [LIBRARIES ...]
# [LINK_OPTIONS ...]): the program of one profile, named as the program,
# in OUTPUT_DIR, from a platform's sources and libraries (the program
# logic, and the platform's flags, among them).
function(patcher_program target program output_dir)
  cmake_parse_arguments(PARSE_ARGV 3 P "" "" "LIBRARIES;LINK_OPTIONS")
  add_executable(${target} ${P_UNPARSED_ARGUMENTS}
    ${PATCHER_SOURCE_DIR}/profiles/${program}_build.cpp)
  target_link_libraries(${target} PRIVATE patcher_core_flags ${P_LIBRARIES})
  target_link_options(${target} PRIVATE ${P_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

# The command that prints each file's size in bytes, as a build step.
set(PATCHER_PRINT_SIZES ${CMAKE_COMMAND} -P ${PATCHER_SOURCE_DIR}/cmake/print_sizes.cmake)
