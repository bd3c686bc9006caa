# The Windows programs, where the mingw-w64 cross compiler is found: the
# project in platform/win with the mingw-w64 toolchain file, which also
# builds the tests' launcher.
find_program(MINGW_CXX x86_64-w64-mingw32-g++)
patcher_option_where(PATCHER_WIN "Build the Windows programs" MINGW_CXX)
if(PATCHER_WIN)
  # The tests' launcher, which the terminal tests start: its one path.
  set(WIN_LAUNCHER ${PROJECT_BINARY_DIR}/tests/launcher.exe)
  patcher_project_build(win SOURCE ${PROJECT_SOURCE_DIR}/platform/win
    TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake TYPE MinSizeRel KINDS win
    ARGS -DPATCHER_TESTS=${PATCHER_TESTS} -DPATCHER_WIN_LAUNCHER=${WIN_LAUNCHER}
    BYPRODUCTS ${WIN_LAUNCHER})
endif()
