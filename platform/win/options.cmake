# The Windows programs' flags, which their project and the tests'
# launcher's (tests/win) both take, after patcher_common().
# win_options: the INTERFACE target of the Windows programs' flags, which
# the programs, their services and the tests' launcher link: freestanding,
# no unwind tables, no stack probes, kernel32 alone and no C runtime.
add_library(win_options INTERFACE)
target_link_libraries(win_options INTERFACE patcher_core_flags kernel32)
target_compile_options(win_options INTERFACE -fno-asynchronous-unwind-tables -fno-unwind-tables
  -mno-stack-arg-probe)
# The link writes no time of its own into the program's header, so that
# the same source links to the same bytes.
target_link_options(win_options INTERFACE -nostdlib -static -s -Wl,-e,Start -Wl,--subsystem,console
  -Wl,--no-insert-timestamp)

