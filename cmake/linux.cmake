# The Linux programs of each architecture the packages serve: the host's
# own, built by the top level, and each other one's, built by the project
# in platform/posix/cross with Debian's cross compiler for it, where that
# is found (its toolchain file, cmake/TRIPLE.cmake, beside this file).
#
# The table: a row for each architecture, its fields apart by "|" in the
# order PATCHER_LINUX_FIELDS names them: the architecture as `uname -m`
# prints it on the machine, its compiler's target triple, its Debian
# architecture, the machine readelf names, qemu's user-mode emulator with
# the processor it emulates (the oldest that Debian's C library for it
# runs on), and the oldest kernel that library runs on.
set(PATCHER_LINUX_FIELDS ARCH TRIPLE DEBIAN MACHINE QEMU CPU KERNEL)
set(PATCHER_LINUX_TABLE
  "x86_64|x86_64-linux-gnu|amd64|Advanced Micro Devices X86-64|qemu-x86_64-static|qemu64|3.2.0"
  "aarch64|aarch64-linux-gnu|arm64|AArch64|qemu-aarch64-static|cortex-a53|3.7.0"
  "armv7l|arm-linux-gnueabihf|armhf|ARM|qemu-arm-static|cortex-a7|3.2.0")

# patcher_linux(ARCH FIELD VARIABLE): a field of ARCH's row of the table.
function(patcher_linux arch field variable)
  foreach(row ${PATCHER_LINUX_TABLE})
    string(REPLACE "|" ";" values "${row}")
    list(GET values 0 name)
    if(name STREQUAL arch)
      list(FIND PATCHER_LINUX_FIELDS ${field} at)
      if(at LESS 0)
        message(FATAL_ERROR "the Linux table has no field ${field}")
      endif()
      list(GET values ${at} value)
      set(${variable} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no Linux architecture ${arch}")
endfunction()

# The host's architecture, the row of the processor CMake names for it;
# and every other, PATCHER_LINUX_OTHERS, each a cross build.
set(PATCHER_LINUX_HOST "")
set(PATCHER_LINUX_OTHERS "")
foreach(row ${PATCHER_LINUX_TABLE})
  string(REGEX REPLACE "\\|.*" "" arch "${row}")
  if(arch STREQUAL CMAKE_SYSTEM_PROCESSOR)
    set(PATCHER_LINUX_HOST ${arch})
  else()
    list(APPEND PATCHER_LINUX_OTHERS ${arch})
  endif()
endforeach()
if(PATCHER_LINUX_HOST STREQUAL "")
  message(FATAL_ERROR "the Linux table has no row for this host's processor, ${CMAKE_SYSTEM_PROCESSOR}")
endif()

# The architectures built, the host's first, in PATCHER_LINUX_BUILT (a
# global property too), each a build of its name (patcher_built): the
# host's, recorded here, and each other one's, by its own project.
set(PATCHER_LINUX_BUILT ${PATCHER_LINUX_HOST})
patcher_record_build(${PATCHER_LINUX_HOST} ${POSIX_OUTPUT} posix posix_static)
foreach(arch ${PATCHER_LINUX_OTHERS})
  string(TOUPPER ${arch} ARCH)
  patcher_linux(${arch} TRIPLE triple)
  find_program(${ARCH}_CXX ${triple}-g++)
  patcher_option_where(PATCHER_${ARCH} "Build the ${arch} Linux programs" ${ARCH}_CXX)
  if(NOT PATCHER_${ARCH})
    continue()
  endif()
  patcher_project_build(${arch} SOURCE ${PROJECT_SOURCE_DIR}/platform/posix/cross
    TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/${triple}.cmake TYPE Release KINDS posix posix_static)
  list(APPEND PATCHER_LINUX_BUILT ${arch})
endforeach()
set_property(GLOBAL PROPERTY PATCHER_LINUX_BUILT ${PATCHER_LINUX_BUILT})

# The table of what was built, for the packages test: the fields' names,
# then a row for each architecture, the host's first, fields apart by "|"
# as above, which its readers take by those names.
list(JOIN PATCHER_LINUX_FIELDS "|" lines)
string(APPEND lines "\n")
foreach(arch ${PATCHER_LINUX_BUILT})
  foreach(row ${PATCHER_LINUX_TABLE})
    if(row MATCHES "^${arch}\\|")
      string(APPEND lines "${row}\n")
    endif()
  endforeach()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/linux_architectures.txt "${lines}")
