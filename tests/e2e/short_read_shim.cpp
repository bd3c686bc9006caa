// Preloaded into a program by the fault tests: every read of a regular
// file brings at most 100 bytes, as a system may give fewer bytes than
// asked before the end of a file (a network share, a FUSE file system).
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  struct stat info;
  if (count > 100 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) count = 100;
  return syscall(SYS_read, fd, buffer, count);
}
