# The time every package and archive records for its files: the caller's
# SOURCE_DATE_EPOCH (a distribution's build sets its own), or else the
# last commit's time, or, in a source tree without git, the time
# packaging/packages.cmake was last changed (a release's tarball keeps it).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_PATCHER_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
  if(git_failed OR epoch STREQUAL "")
    file(TIMESTAMP ${CPACK_PATCHER_SOURCE_DIR}/cmake/packaging/packages.cmake epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
