# What CPack reads for each kind of package (CPACK_PROJECT_CONFIG_FILE):
# the time the packages record, and which files each kind holds.
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

# Which files each kind of package holds: the ZIPs the DOS and the Windows
# programs, the .tar.gz files (components linux_ARCH, each in a folder of
# its own) and the Debian packages (debian, the host's, and debian_DEBIAN)
# the Linux programs.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL ${CPACK_PATCHER_ZIPS})
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL linux_${CPACK_PATCHER_LINUX_HOST})
  foreach(arch ${CPACK_PATCHER_CROSS_LINUX})
    list(APPEND CPACK_COMPONENTS_ALL linux_${arch})
  endforeach()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
else()
  set(CPACK_COMPONENTS_ALL debian)
  foreach(debian ${CPACK_PATCHER_CROSS})
    string(TOUPPER ${debian} DEBIAN)
    list(APPEND CPACK_COMPONENTS_ALL debian_${debian})
    # The programs of a cross build need the C library alone; the oldest
    # one that has every symbol version they ask for, as Debian's own
    # tools would work it out.
    set(glibc 2.4)
    foreach(program ${CPACK_PATCHER_${DEBIAN}_PROGRAMS})
      execute_process(COMMAND ${CPACK_PATCHER_${DEBIAN}_OBJDUMP} -p -T ${program}
        OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
      if(NOT needed STREQUAL "NEEDED               libc.so.6")
        message(FATAL_ERROR "${program} needs more than the C library: ${needed}")
      endif()
      string(REGEX MATCHALL "GLIBC_[0-9.]+" versions "${dump}")
      foreach(version ${versions})
        string(REPLACE "GLIBC_" "" version ${version})
        if(version VERSION_GREATER glibc)
          set(glibc ${version})
        endif()
      endforeach()
    endforeach()
    set(CPACK_DEBIAN_DEBIAN_${DEBIAN}_PACKAGE_DEPENDS "libc6 (>= ${glibc})")
  endforeach()
endif()
