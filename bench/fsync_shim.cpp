// Preloaded into both runs of the flush row: fsync as the system makes
// it, or, with BENCH_SKIP_FSYNC set, answered at once without it.
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int fsync(int fd) {
  if (getenv("BENCH_SKIP_FSYNC") != nullptr) return 0;
  return static_cast<int>(syscall(SYS_fsync, fd));
}
