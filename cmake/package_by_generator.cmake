# The time every package and archive records for its files: the caller's
# SOURCE_DATE_EPOCH, or else the last commit's time, or, in a source tree
# without git, the time packaging.cmake was last changed (a release's
# tarball keeps it).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_PATCHER_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
  if(git_failed OR epoch STREQUAL "")
    file(TIMESTAMP ${CPACK_PATCHER_SOURCE_DIR}/cmake/packaging.cmake epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# Which files each kind of package holds: the ZIPs the DOS and the Windows
# programs, the .tar.gz files (components linux_x86_64, linux_aarch64 and
# linux_armv7l, each in a folder of its own) and the Debian packages
# (debian, debian_arm64 and debian_armhf) the host programs.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos windows)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL linux_x86_64)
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
