# The Windows programs, where the mingw-w64 cross compiler is found: the
# project in platform/win with the mingw-w64 toolchain file. (The tests'
# launcher is a project of its own, tests/win, which the terminal tests
# build.)
find_program(MINGW_CXX x86_64-w64-mingw32-g++)
patcher_option_where(PATCHER_WIN "Build the Windows programs" MINGW_CXX)
if(PATCHER_WIN)
  patcher_project_build(win SOURCE ${PROJECT_SOURCE_DIR}/platform/win
    TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake TYPE MinSizeRel KINDS win)
endif()
