# The Linux programs of each architecture the packages serve: the host's
# own (x86-64), built by the top level, and the ARM boards', each built by
# the project in platform/posix/cross with Debian's cross compiler, where
# that is found on an x86-64 host.
#
# The table: each architecture as `uname -m` prints it on the machine,
# then its compiler's target triple, its Debian architecture, the machine
# readelf names, qemu's user-mode emulator with the processor it emulates
# (the oldest that Debian's C library for it runs on), and the oldest
# kernel that library runs on, fields apart by "|".
set(PATCHER_LINUX_TABLE
  "x86_64|x86_64-linux-gnu|amd64|Advanced Micro Devices X86-64|||3.2.0"
  "aarch64|aarch64-linux-gnu|arm64|AArch64|qemu-aarch64-static|cortex-a53|3.7.0"
  "armv7l|arm-linux-gnueabihf|armhf|ARM|qemu-arm-static|cortex-a7|3.2.0")
set(PATCHER_LINUX_FIELDS ARCH TRIPLE DEBIAN MACHINE QEMU CPU KERNEL)

# patcher_linux(ARCH FIELD VARIABLE): a field of ARCH's row of the table.
function(patcher_linux arch field variable)
  foreach(row ${PATCHER_LINUX_TABLE})
    string(REPLACE "|" ";" values "${row}")
    list(GET values 0 name)
    if(name STREQUAL arch)
      list(FIND PATCHER_LINUX_FIELDS ${field} at)
      list(GET values ${at} value)
      set(${variable} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no Linux architecture ${arch}")
endfunction()

# The architectures built, the host's first, in the global property
# PATCHER_LINUX_BUILT, each a build of its name (patcher_built): the
# host's, recorded here, and each ARM one's, by its own project.
set_property(GLOBAL PROPERTY PATCHER_LINUX_BUILT x86_64)
patcher_record_build(x86_64 ${POSIX_OUTPUT} posix posix_static)
# The ARM programs are built on an x86-64 host only.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(HOST_IS_X86_64 TRUE)
endif()
foreach(row ${PATCHER_LINUX_TABLE})
  string(REPLACE "|" ";" values "${row}")
  list(GET values 0 arch)
  if(arch STREQUAL "x86_64")
    continue()
  endif()
  string(TOUPPER ${arch} ARCH)
  patcher_linux(${arch} TRIPLE triple)
  find_program(${ARCH}_CXX ${triple}-g++)
  patcher_option_where(PATCHER_${ARCH} "Build the ${arch} Linux programs" ${ARCH}_CXX HOST_IS_X86_64)
  if(NOT PATCHER_${ARCH})
    continue()
  endif()
  patcher_cross_build(${arch} SOURCE ${PROJECT_SOURCE_DIR}/platform/posix/cross
    TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/${triple}.cmake TYPE Release KINDS posix posix_static)
  set_property(GLOBAL APPEND PROPERTY PATCHER_LINUX_BUILT ${arch})
endforeach()

# The table of what was built, for the packages test: one line each,
# fields apart by "|" as above.
get_property(built GLOBAL PROPERTY PATCHER_LINUX_BUILT)
set(lines "")
foreach(arch ${built})
  foreach(row ${PATCHER_LINUX_TABLE})
    if(row MATCHES "^${arch}\\|")
      string(APPEND lines "${row}\n")
    endif()
  endforeach()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/linux_architectures.txt "${lines}")
