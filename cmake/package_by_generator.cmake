# Which files each kind of package holds: the ZIPs the DOS and the Windows
# programs, the .tar.gz files (components linux_x86_64 and linux_aarch64,
# each in a folder of its own) and the Debian packages (debian and
# debian_arm64) the host programs.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos windows)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL linux_x86_64)
  if(CPACK_PATCHER_AARCH64)
    list(APPEND CPACK_COMPONENTS_ALL linux_aarch64)
  endif()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
else()
  set(CPACK_COMPONENTS_ALL debian)
  if(CPACK_PATCHER_AARCH64)
    list(APPEND CPACK_COMPONENTS_ALL debian_arm64)
    # The oldest C library that has every symbol version the programs
    # ask for, as Debian's own tools would work it out.
    set(glibc 2.17)
    foreach(program ${CPACK_PATCHER_AARCH64_PROGRAMS})
      execute_process(COMMAND ${CPACK_PATCHER_AARCH64_OBJDUMP} -T ${program}
        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX MATCHALL "GLIBC_[0-9.]+" versions "${symbols}")
      foreach(version ${versions})
        string(REPLACE "GLIBC_" "" version ${version})
        if(version VERSION_GREATER glibc)
          set(glibc ${version})
        endif()
      endforeach()
    endforeach()
    set(CPACK_DEBIAN_DEBIAN_ARM64_PACKAGE_DEPENDS "libc6 (>= ${glibc})")
  endif()
endif()
