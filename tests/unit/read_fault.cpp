/*
 * Defines read() for the whole test program: reads go straight to the system call, except that the
 * armed file is cut once its count runs out.
 */
#include "tests/unit/read_fault.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

ino_t Inode = 0;
int ReadsLeft = 0;
off_t CutTo = 0;

}  // namespace

void CutBeforeRead(const std::string& path, int readsFirst, off_t cutTo) {
  struct stat info;
  Inode = stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  ReadsLeft = readsFirst;
  CutTo = cutTo;
}

bool CutDone() { return Inode == 0; }

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  struct stat info;
  // The order matters: only reads of the armed inode lower the count. With readsFirst 1 the first
  // read passes and the second cuts.
  if (Inode != 0 && fstat(fd, &info) == 0 && info.st_ino == Inode && ReadsLeft-- == 0) {
    Inode = 0;
    if (ftruncate(fd, CutTo) != 0) return -1;
  }
  return syscall(SYS_read, fd, buffer, count);
}
