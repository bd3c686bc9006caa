# What the builds share: the record of each build's products, and the
# build of a project of its own.
include(ExternalProject)

# Every build of the programs takes one shape: a name, the folder its
# products go to, and the kinds of product it makes there (as
# patcher.cmake names them). The host's builds are recorded where they are
# made; each project of its own (the Windows programs, the ARM Linux
# programs, the web page's modules and the fuzz targets) is made by
# patcher_project_build, which records it. The build's parents and the tests
# find each product's file by patcher_built, and the tests' scripts by
# the table products.txt in the build folder, which this writes: a line
# each, the build, the kind, the name and the file, apart by spaces.

# patcher_record_build(NAME FOLDER KIND...): the build NAME makes the
# products of each KIND in FOLDER.
function(patcher_record_build name folder)
  set_property(GLOBAL PROPERTY PATCHER_BUILD_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY PATCHER_BUILD_KINDS_${name} ${ARGN})
  set(lines "")
  foreach(kind ${ARGN})
    patcher_product_names(${kind} names)
    patcher_products(${kind} ${folder} files)
    foreach(each file IN ZIP_LISTS names files)
      string(APPEND lines "${name} ${kind} ${each} ${file}\n")
    endforeach()
  endforeach()
  file(APPEND ${PROJECT_BINARY_DIR}/products.txt "${lines}")
endfunction()
# The table is written afresh by every configure.
file(WRITE ${PROJECT_BINARY_DIR}/products.txt "")

# patcher_built(NAME KIND VARIABLE [NAMES name...]): the files of the
# products of KIND that the build NAME makes: every one, or the NAMES'.
function(patcher_built name kind variable)
  cmake_parse_arguments(P "" "" "NAMES" ${ARGN})
  get_property(folder GLOBAL PROPERTY PATCHER_BUILD_FOLDER_${name})
  get_property(kinds GLOBAL PROPERTY PATCHER_BUILD_KINDS_${name})
  if(NOT kind IN_LIST kinds)
    message(FATAL_ERROR "the build ${name} makes no products of kind ${kind}")
  endif()
  patcher_products(${kind} ${folder} files NAMES ${P_NAMES})
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# patcher_build_folder(NAME VARIABLE): the folder of the build NAME's
# products.
function(patcher_build_folder name variable)
  get_property(folder GLOBAL PROPERTY PATCHER_BUILD_FOLDER_${name})
  set(${variable} ${folder} PARENT_SCOPE)
endfunction()

# patcher_project_build(NAME SOURCE FOLDER [TOOLCHAIN FILE] TYPE BUILD-TYPE
#   KINDS KIND... [ARGS -DNAME=VALUE...] [BYPRODUCTS FILES...]): the
# project in FOLDER, configured in the build folder's projects/NAME with the
# toolchain FILE (none for a build with the host's system and another
# compiler, given in the ARGS), the ARGS and PATCHER_OUTPUT, the build
# folder's NAME/, where it makes its products of each KIND; built on every
# build into them (and any further FILES), as the target NAME_project_build,
# which what reads them depends on.
function(patcher_project_build name)
  cmake_parse_arguments(P "" "SOURCE;TOOLCHAIN;TYPE" "KINDS;ARGS;BYPRODUCTS" ${ARGN})
  set(toolchain "")
  if(P_TOOLCHAIN)
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${P_TOOLCHAIN})
  endif()
  set(output ${PROJECT_BINARY_DIR}/${name})
  patcher_record_build(${name} ${output} ${P_KINDS})
  set(products ${P_BYPRODUCTS})
  foreach(kind ${P_KINDS})
    patcher_built(${name} ${kind} files)
    list(APPEND products ${files})
  endforeach()
  ExternalProject_Add(${name}_project_build
    SOURCE_DIR ${P_SOURCE}
    BINARY_DIR ${PROJECT_BINARY_DIR}/projects/${name}
    CMAKE_ARGS ${toolchain} -DCMAKE_BUILD_TYPE=${P_TYPE} -DPATCHER_OUTPUT=${output} ${P_ARGS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${products})
endfunction()
