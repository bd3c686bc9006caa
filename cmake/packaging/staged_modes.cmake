# Run by CPack once it has installed a package's files into its staging
# folder, before it packs them: every folder there gets the mode 755,
# whatever the mask of the user who builds (install() gives the files
# their own modes, but a folder it makes takes the mask's).
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(path ${staged})
  if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
