# Run by CPack after it has made the Debian packages, before the
# checksums: each member of a package (the ar archive) gets the mode 644
# and the packages' time in its header, whatever the mask of the user who
# builds, by Debian's strip-nondeterminism.
foreach(made ${CPACK_PACKAGE_FILES})
  if(made MATCHES "\\.deb$")
    execute_process(COMMAND ${CPACK_PATCHER_STRIP_NONDETERMINISM} -t ar --normalizers=+ar
      -T $ENV{SOURCE_DATE_EPOCH} ${made} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
