# Which files each kind of package holds: the ZIPs the DOS and the Windows
# programs, the .tar.gz (component linux) and the Debian package (debian)
# the host programs.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos windows)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # The .tar.gz unpacks into one folder named for the package and version.
  set(CPACK_COMPONENTS_ALL linux)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "keldra-vansor-${CPACK_PACKAGE_VERSION}-linux-x86_64")
else()
  set(CPACK_COMPONENTS_ALL debian)
endif()
