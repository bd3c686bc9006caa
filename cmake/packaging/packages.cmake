# What a player downloads, by `cmake --build BUILD --target package`, and
# what `cmake --install` puts on this machine: each package a component of
# the install rules here, packed by CPack (by_generator.cmake, beside this
# file, says which components each generator packs, and source_date.cmake
# the time they record).
#
#   linux            cmake --install: the static host programs, their
#                    manual page and documents, at the prefix
#   linux_ARCH       each .tar.gz, in a folder of its own named as the file
#   debian           the host's Debian package, its games in /usr/games
#   debian_DEBIAN    each other Linux's Debian package
#   dos, windows     the ZIPs, which unpack flat into the game's folder
#
# Every component but linux is only packed, never installed here.
get_property(linux_built GLOBAL PROPERTY PATCHER_LINUX_BUILT)

# patcher_linux_package(COMPONENT TOP PROGRAMS...): a Linux package's
# programs in TOP's bin/ or games/ (by its kind), its manual pages and
# documents.
function(patcher_linux_package component top)
  set(only EXCLUDE_FROM_ALL)
  if(component STREQUAL "linux")
    set(only "")
  endif()
  set(docs ${PROJECT_BINARY_DIR}/docs)
  install(FILES ${docs}/keldra.6.gz DESTINATION ${top}share/man/man6 COMPONENT ${component} ${only})
  install(FILES ${docs}/keldra.6.gz DESTINATION ${top}share/man/man6 RENAME vansor.6.gz
    COMPONENT ${component} ${only})
  install(FILES ${docs}/copyright ${docs}/changelog.gz ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION ${top}share/doc/keldra-vansor COMPONENT ${component} ${only})
endfunction()

# The host's programs: the static ones for cmake --install and the
# .tar.gz, the dynamic ones for the Debian package.
set(host ${PATCHER_LINUX_HOST})
patcher_linux_package(linux "")
patcher_linux_package(linux_${host} keldra-vansor-${PROJECT_VERSION}-linux-${host}/)
patcher_linux_package(debian "")
foreach(program ${PATCHER_PROGRAMS})
  install(TARGETS ${program}_static RUNTIME DESTINATION bin COMPONENT linux)
  install(TARGETS ${program}_static RUNTIME DESTINATION keldra-vansor-${PROJECT_VERSION}-linux-${host}/bin
    COMPONENT linux_${host} EXCLUDE_FROM_ALL)
  install(TARGETS ${program} RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
endforeach()

# Each other Linux's programs, as its cross build made them.
set(others ${linux_built})
list(REMOVE_ITEM others ${host})
foreach(arch ${others})
  patcher_linux(${arch} DEBIAN debian)
  set(top keldra-vansor-${PROJECT_VERSION}-linux-${arch}/)
  patcher_linux_package(linux_${arch} ${top})
  patcher_linux_package(debian_${debian} "")
  patcher_built(${arch} posix_static static)
  patcher_built(${arch} posix dynamic)
  install(PROGRAMS ${static} DESTINATION ${top}bin COMPONENT linux_${arch} EXCLUDE_FROM_ALL)
  install(PROGRAMS ${dynamic} DESTINATION games COMPONENT debian_${debian} EXCLUDE_FROM_ALL)
endforeach()

# The DOS and Windows programs with their documents.
foreach(program ${PATCHER_PROGRAMS})
  string(TOUPPER ${program} PROGRAM)
  if(PATCHER_DOS)
    patcher_built(dos dos file NAMES ${program})
    install(FILES ${file} ${PROJECT_BINARY_DIR}/docs/${PROGRAM}.DOC DESTINATION . COMPONENT dos
      EXCLUDE_FROM_ALL)
  endif()
  if(PATCHER_WIN)
    patcher_built(win win file NAMES ${program})
    install(FILES ${file} DESTINATION . RENAME ${PROGRAM}.EXE COMPONENT windows EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_BINARY_DIR}/docs/${PROGRAM}.TXT DESTINATION . COMPONENT windows
      EXCLUDE_FROM_ALL)
  endif()
endforeach()
# The ZIPs of the programs this build makes (a host without the DOS
# programs makes no DOS ZIP).
set(CPACK_PATCHER_ZIPS "")
if(PATCHER_DOS)
  list(APPEND CPACK_PATCHER_ZIPS dos)
endif()
if(PATCHER_WIN)
  list(APPEND CPACK_PATCHER_ZIPS windows)
endif()
foreach(component ${CPACK_PATCHER_ZIPS})
  install(FILES ${PROJECT_BINARY_DIR}/docs/LICENSE.TXT DESTINATION . COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The folders the packages hold are 755, whatever the mask of the user
# who builds them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/staged_modes.cmake)
set(CPACK_PACKAGE_NAME keldra-vansor)
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Joystick dead-zone patches for Red Baron Mission Builder and Aces of the Pacific")
set(CPACK_GENERATOR TGZ DEB)
if(CPACK_PATCHER_ZIPS)
  list(APPEND CPACK_GENERATOR ZIP)
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_DOS_FILE_NAME keldra-vansor-${PROJECT_VERSION}-dos)
set(CPACK_ARCHIVE_WINDOWS_FILE_NAME keldra-vansor-${PROJECT_VERSION}-windows)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PATCHER_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(PATCHER_DESCRIPTION
  "keldra and vansor rewrite nine bytes of the DOS games' executables, RB.EXE
and AP.EXE, to widen the joystick's dead zone around the stick's centre and
change its response curve, or write the games' own bytes back for the value
0. A file is written only when it holds exactly four joystick-port routines
and the nine bytes hold the game's own values or values these programs
write; the file ends up fully patched or exactly as it was.")
# Each .tar.gz is named as the folder it unpacks into. The host's Debian
# package takes its dependencies from Debian's tools; each other Linux's
# dependency on the C library is worked out when it is packed, from what
# its programs ask for.
set(CPACK_PATCHER_CROSS "")
set(CPACK_PATCHER_CROSS_LINUX "")
foreach(arch ${linux_built})
  string(TOUPPER ${arch} ARCH)
  set(CPACK_ARCHIVE_LINUX_${ARCH}_FILE_NAME keldra-vansor-${PROJECT_VERSION}-linux-${arch})
  patcher_linux(${arch} DEBIAN debian)
  string(TOUPPER ${debian} DEBIAN)
  if(arch STREQUAL host)
    set(component DEBIAN)
  else()
    set(component DEBIAN_${DEBIAN})
    list(APPEND CPACK_PATCHER_CROSS_LINUX ${arch})
    list(APPEND CPACK_PATCHER_CROSS ${debian})
    set(CPACK_DEBIAN_${component}_PACKAGE_SHLIBDEPS OFF)
    patcher_built(${arch} posix CPACK_PATCHER_${DEBIAN}_PROGRAMS)
    patcher_linux(${arch} TRIPLE triple)
    find_program(${DEBIAN}_OBJDUMP ${triple}-objdump)
    set(CPACK_PATCHER_${DEBIAN}_OBJDUMP ${${DEBIAN}_OBJDUMP})
  endif()
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME keldra-vansor)
  set(CPACK_DEBIAN_${component}_FILE_NAME keldra-vansor_${PROJECT_VERSION}_${debian}.deb)
  set(CPACK_DEBIAN_${component}_PACKAGE_ARCHITECTURE ${debian})
  set(CPACK_COMPONENT_${component}_DESCRIPTION "${PATCHER_DESCRIPTION}")
endforeach()
set(CPACK_DEBIAN_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PATCHER_LINUX_HOST ${host})
# source_date.cmake sets the time the packages record from the source
# tree, when cpack runs.
set(CPACK_PATCHER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# After each kind of package: the Debian packages' members made the same
# for every user, then SHA256SUMS beside the packages, which lists every
# download with its checksum, as sha256sum -c reads it.
find_program(STRIP_NONDETERMINISM strip-nondeterminism REQUIRED)
set(CPACK_PATCHER_STRIP_NONDETERMINISM ${STRIP_NONDETERMINISM})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/normalize_debs.cmake ${CMAKE_CURRENT_LIST_DIR}/checksums.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/by_generator.cmake)
include(CPack)
