# What every build of the programs shares, whichever configure reads it:
# the top level (the host programs, the DOS programs, the documents, the
# packages and the tests) and each cross build's project of its own (the
# Windows programs in platform/win, the ARM Linux programs in
# platform/posix/cross, the web page's modules in platform/web, the fuzz
# targets in tests/fuzz). Read before project(), so that the version is
# there for it.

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
  target_compile_options(patcher_subset INTERFACE -fno-exceptions $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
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

# The fuzz targets, each over one part of the program logic
# (tests/fuzz/NAME_fuzz.cpp).
set(PATCHER_FUZZ_TARGETS dead_zone locator)

# The products of the builds, by kind: the file each kind is, for a NAME
# (a program of PATCHER_PROGRAMS, or for the kind fuzz a target of
# PATCHER_FUZZ_TARGETS), in the folder of the build that makes it. The one
# place that names them: the projects that make them and the host's build
# and tests, which read them, take the names from here.
#   posix         NAME, linked against the system's shared C library
#   posix_static  static/NAME, linked statically
#   dos           NAME.COM, in capitals
#   win           NAME.exe
#   web           NAME.wasm, the page's module
#   fuzz          NAME_fuzz
set(PATCHER_PRODUCT_posix "NAME")
set(PATCHER_PRODUCT_posix_static "static/NAME")
set(PATCHER_PRODUCT_dos "CAPS.COM")
set(PATCHER_PRODUCT_win "NAME.exe")
set(PATCHER_PRODUCT_web "NAME.wasm")
set(PATCHER_PRODUCT_fuzz "NAME_fuzz")

# patcher_product(KIND FOLDER NAME VARIABLE): the file of NAME's product
# of KIND in FOLDER.
function(patcher_product kind folder name variable)
  if(NOT DEFINED PATCHER_PRODUCT_${kind})
    message(FATAL_ERROR "no kind of product ${kind}")
  endif()
  string(TOUPPER ${name} caps)
  string(REPLACE NAME ${name} file "${PATCHER_PRODUCT_${kind}}")
  string(REPLACE CAPS ${caps} file "${file}")
  set(${variable} ${folder}/${file} PARENT_SCOPE)
endfunction()

# patcher_product_names(KIND VARIABLE): the names KIND's products are
# made for.
function(patcher_product_names kind variable)
  set(names ${PATCHER_PROGRAMS})
  if(kind STREQUAL "fuzz")
    set(names ${PATCHER_FUZZ_TARGETS})
  endif()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

# patcher_products(KIND FOLDER VARIABLE [NAMES name...]): the files of the
# products of KIND in FOLDER: the NAMES', or every one, in the order of
# their names' list.
function(patcher_products kind folder variable)
  cmake_parse_arguments(P "" "" "NAMES" ${ARGN})
  set(names ${P_NAMES})
  if(NOT names)
    patcher_product_names(${kind} names)
  endif()
  set(files "")
  foreach(name ${names})
    patcher_product(${kind} ${folder} ${name} file)
    list(APPEND files ${file})
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# patcher_program(TARGET PROGRAM FILE SOURCES... [LIBRARIES ...]
# [LINK_OPTIONS ...]): the program of one profile, linked as FILE, from a
# platform's sources and libraries (the program logic, and the platform's
# flags, among them).
function(patcher_program target program file)
  cmake_parse_arguments(PARSE_ARGV 3 P "" "" "LIBRARIES;LINK_OPTIONS")
  add_executable(${target} ${P_UNPARSED_ARGUMENTS}
    ${PATCHER_SOURCE_DIR}/profiles/${program}_build.cpp)
  target_link_libraries(${target} PRIVATE patcher_core_flags ${P_LIBRARIES})
  target_link_options(${target} PRIVATE ${P_LINK_OPTIONS})
  patcher_linked_as(${target} ${file})
endfunction()

# patcher_linked_as(TARGET FILE): TARGET's executable is linked as FILE.
function(patcher_linked_as target file)
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(stem ${file} NAME_WLE)
  get_filename_component(suffix ${file} LAST_EXT)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder} OUTPUT_NAME ${stem}
    SUFFIX "${suffix}")
endfunction()

# The command that prints each file's size in bytes, as a build step.
set(PATCHER_PRINT_SIZES ${CMAKE_COMMAND} -P ${PATCHER_SOURCE_DIR}/cmake/print_sizes.cmake)
