# Which files each kind of package holds: the ZIPs the DOS and the Windows
# programs, the .tar.gz and the Debian package the host programs.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos windows)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL linux)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
else()
  set(CPACK_COMPONENTS_ALL linux)
endif()
