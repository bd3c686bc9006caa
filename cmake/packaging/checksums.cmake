# Run by CPack after it has made a kind of package: SHA256SUMS in the
# packages' folder, a line for each download (the packages and the web
# page), in the form sha256sum -c reads, in the order of their names.
# CPack runs it before it copies the packages it has just made into that
# folder: those are taken where CPack made them (CPACK_PACKAGE_FILES), the
# others from the folder.
file(GLOB downloads RELATIVE ${CPACK_PACKAGE_DIRECTORY}
  ${CPACK_PACKAGE_DIRECTORY}/keldra-vansor[-_]*.zip ${CPACK_PACKAGE_DIRECTORY}/keldra-vansor[-_]*.deb
  ${CPACK_PACKAGE_DIRECTORY}/keldra-vansor[-_]*.tar.gz ${CPACK_PACKAGE_DIRECTORY}/keldra-vansor[-_]*.html)
foreach(made ${CPACK_PACKAGE_FILES})
  get_filename_component(name ${made} NAME)
  list(APPEND downloads ${name})
  set(path_${name} ${made})
endforeach()
list(REMOVE_DUPLICATES downloads)
list(SORT downloads)
set(sums "")
foreach(name ${downloads})
  if(NOT DEFINED path_${name})
    set(path_${name} ${CPACK_PACKAGE_DIRECTORY}/${name})
  endif()
  file(SHA256 ${path_${name}} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
