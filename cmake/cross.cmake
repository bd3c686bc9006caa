# What the builds with a cross compiler share: the option that turns one
# on where its tools are found, and the build of its project.
include(ExternalProject)

# patcher_option_where(OPTION TEXT VARIABLE...): OPTION, described by
# TEXT, on by default when every VARIABLE (a find_program result) found
# its tool.
function(patcher_option_where option text)
  set(default ON)
  foreach(found ${ARGN})
    if(NOT ${found})
      set(default OFF)
    endif()
  endforeach()
  option(${option} "${text}" ${default})
endfunction()

# patcher_cross_build(NAME SOURCE FOLDER [TOOLCHAIN FILE] TYPE BUILD-TYPE
#   [ARGS -DNAME=VALUE...] PRODUCTS FILES...): the project in FOLDER,
# configured in the build folder's cross/NAME with the toolchain FILE
# (none for a build with the host's system and another compiler, given in
# the ARGS) and the ARGS, and built on every build into the FILES, as the
# target NAME_cross_build. Every build of the programs by a project of its
# own takes this shape: the Windows programs, the ARM Linux programs, the
# web page's modules and the fuzz targets.
function(patcher_cross_build name)
  cmake_parse_arguments(P "" "SOURCE;TOOLCHAIN;TYPE" "ARGS;PRODUCTS" ${ARGN})
  set(toolchain "")
  if(P_TOOLCHAIN)
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${P_TOOLCHAIN})
  endif()
  ExternalProject_Add(${name}_cross_build
    SOURCE_DIR ${P_SOURCE}
    BINARY_DIR ${PROJECT_BINARY_DIR}/cross/${name}
    CMAKE_ARGS ${toolchain} -DCMAKE_BUILD_TYPE=${P_TYPE} ${P_ARGS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${P_PRODUCTS})
endfunction()
