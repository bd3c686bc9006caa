# Cross build of the Linux programs for x86-64 with Debian's
# g++-x86-64-linux-gnu, against its amd64 cross libraries, on a host of
# another architecture.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Debian's amd64 cross C library keeps libm.a as a linker script that
# names its members by their native paths, which this host does not have:
# a copy naming them where the cross library has them, searched first,
# lets the static programs link.
set(cross_lib /usr/x86_64-linux-gnu/lib)
if(EXISTS ${cross_lib}/libm.a)
  file(READ ${cross_lib}/libm.a script LIMIT 512)
  if(script MATCHES "GNU ld script")
    string(REPLACE "/usr/lib/x86_64-linux-gnu/" "${cross_lib}/" script "${script}")
    file(WRITE ${CMAKE_BINARY_DIR}/x86_64-cross-lib/libm.a "${script}")
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${CMAKE_BINARY_DIR}/x86_64-cross-lib")
  endif()
endif()
