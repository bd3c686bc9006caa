// File services on POSIX: names resolved as DOS resolves them, ignoring
// case, and every open for reading and writing.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/internal.h"

// The program's one vocabulary over errno: what DOS would have said of the
// same trouble, and 241 for what DOS has no word for.
static uint8_t FailureCodeFor(int error) {
  switch (error) {
    case ENOENT:
      return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return PathNotFound;
    case EMFILE:
    case ENFILE:
      return NoFreeHandle;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DiskFull;
    case EBADF:
      return FileNotOpen;
    case EROFS:
      return WriteProtected;
    case ENXIO:
    case ENODEV:
      return DriveNotReady;
    case EIO:
      return GeneralFailure;
    case ENOMEM:
      return OutOfMemory;
  }
  return HostError;
}

// A 32-bit build without 64-bit file offsets would take a file of 2 GiB or
// more for a missing one, and stop reading a directory at an entry whose
// offset or inode number does not fit: it must not build.
static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit (_FILE_OFFSET_BITS=64)");
static_assert(sizeof(ino_t) >= 8, "inode numbers must be 64-bit (_FILE_OFFSET_BITS=64)");

// A name cut to the length the file services use, split at its last '/'.
struct SplitName {
  char Path[FileNameLimit + 1];
  char Directory[FileNameLimit + 1];
  const char* Base;  // inside Path
};

static void Split(const char* name, SplitName& split) {
  strncpy(split.Path, name, FileNameLimit);
  split.Path[FileNameLimit] = 0;
  const char* slash = strrchr(split.Path, '/');
  if (slash == nullptr) {
    strcpy(split.Directory, ".");
    split.Base = split.Path;
  } else {
    const size_t length = static_cast<size_t>(slash - split.Path);
    memcpy(split.Directory, split.Path, length);
    split.Directory[length] = 0;
    if (length == 0) strcpy(split.Directory, "/");
    split.Base = slash + 1;
  }
}

// FileExists is the directory search DOS's own is, and takes its
// wildcards, * and ?: the resolution below matches them as fnmatch does.
// The program only ever names its target, which holds none; the open
// shares the one resolution, where DOS's open would refuse a pattern.
static bool HasWildcard(const char* base) { return strpbrk(base, "*?") != nullptr; }

// Finds the entry of the directory that the name matches ignoring case,
// by the rule of services.h. Writes its path into resolved; false when
// there is none.
static bool Resolve(const char* name, char* resolved, size_t size) {
  SplitName split;
  Split(name, split);
  struct stat info;
  if (!HasWildcard(split.Base) && lstat(split.Path, &info) == 0) {
    snprintf(resolved, size, "%s", split.Path);
    return true;
  }
  DIR* dir = opendir(split.Directory);
  if (dir == nullptr) return false;
  char best[256] = "";
  while (const struct dirent* entry = readdir(dir)) {
    const bool match = HasWildcard(split.Base)
                           ? fnmatch(split.Base, entry->d_name, FNM_CASEFOLD) == 0
                           : strcasecmp(split.Base, entry->d_name) == 0;
    if (match && (best[0] == 0 || strcmp(entry->d_name, best) < 0)) {
      snprintf(best, sizeof best, "%s", entry->d_name);
    }
  }
  closedir(dir);
  if (best[0] == 0) return false;
  if (split.Base == split.Path) {
    snprintf(resolved, size, "%s", best);
  } else {
    snprintf(resolved, size, "%.*s%s", static_cast<int>(split.Base - split.Path), split.Path,
             best);
  }
  return true;
}

bool FileExists(const char* name) {
  char path[FileNameLimit + 256];
  struct stat info;
  return Resolve(name, path, sizeof path) && stat(path, &info) == 0;
}

// The device and inode tell files apart, whatever name they are under.
static FileIdentity IdentityOf(const struct stat& info) {
  const uint64_t device = static_cast<uint64_t>(info.st_dev);
  const uint64_t inode = static_cast<uint64_t>(info.st_ino);
  return {{static_cast<uint32_t>(device), static_cast<uint32_t>(device >> 32),
           static_cast<uint32_t>(inode), static_cast<uint32_t>(inode >> 32)}};
}

// True when a call cut short by a signal is to be made again: after a
// stop and a continue, or a signal that was handled. The interrupt key
// ends the run there and then with ^C, as at the prompt: the calls that
// use this block (an open held by a lease, a read from a slow share) and
// come before anything is written.
static bool CallAgainOrEndWithBreak() {
  if (errno != EINTR) return false;
  HandleBreak();
  return true;
}

// The name the latest OpenExisting was asked for.
static char NamedFile[FileNameLimit + 1];

void OpenExisting(ByteFile& file, const char* name) {
  CopyName(file.Name, name);
  CopyName(NamedFile, name);
  file.IsOpen = false;
  char path[FileNameLimit + 256];
  if (!Resolve(file.Name, path, sizeof path)) {
    SplitName split;
    Split(file.Name, split);
    struct stat info;
    SetFailure(stat(split.Directory, &info) == 0 ? FileNotFound : PathNotFound);
    return;
  }
  // A file that grants write access to nobody is read-only, like a DOS
  // file with the read-only attribute, whoever runs the program.
  struct stat info;
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    SetFailure(AccessDenied);
    return;
  }
  int fd;
  while ((fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    if (CallAgainOrEndWithBreak()) continue;
    SetFailure(FailureCodeFor(errno));
    return;
  }
  if (fd > 0xFFFF) {
    close(fd);
    SetFailure(NoFreeHandle);
    return;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    SetFailure(FailureCodeFor(errno));
    close(fd);
    return;
  }
  file.Identity = IdentityOf(opened);
  file.Handle = static_cast<uint16_t>(fd);
  file.IsOpen = true;
}

void SeekTo(ByteFile& file, int32_t position) {
  if (!CheckOpen(file)) return;
  if (lseek(file.Handle, position, SEEK_SET) < 0) SetFailure(FailureCodeFor(errno));
}

// A write cut short by a signal before it took any byte is made again.
bool PortRawWrite(ByteFile& file, const void* buffer, uint16_t count, uint16_t& moved) {
  for (;;) {
    const ssize_t n = write(file.Handle, buffer, count);
    if (n >= 0) {
      moved = static_cast<uint16_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    SetFailure(FailureCodeFor(errno));
    return false;
  }
}

// The scan's reads come here once a block and call the system themselves,
// not through ReadRequest (shared.h), which would cost the scan some 6%
// more instructions a byte. A read cut short by a signal is made again, or
// ends the run with ^C after the interrupt key; one that brings fewer
// bytes before the end of the file is made again for the rest.
uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count) {
  if (!CheckOpen(file)) return 0;
  uint16_t total = 0;
  while (total < count) {
    const ssize_t got = read(file.Handle, buffer + total, count - total);
    if (got < 0 && CallAgainOrEndWithBreak()) continue;
    if (got < 0) {
      SetFailure(FailureCodeFor(errno));
      return total;
    }
    if (got == 0) break;
    total = static_cast<uint16_t>(total + got);
  }
  return total;
}

uint16_t WriteBlock(ByteFile& file, const uint8_t* buffer, uint16_t count) {
  return WriteRequest(file, buffer, count);
}

// The identity of the file a name leads to now; false when it leads to
// none.
static bool IdentityOfName(const char* name, FileIdentity& identity) {
  char path[FileNameLimit + 256];
  struct stat info;
  if (!Resolve(name, path, sizeof path) || stat(path, &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

bool NameLeadsTo(const char* name, const ByteFile& file) {
  FileIdentity identity;
  return file.IsOpen && IdentityOfName(name, identity) && SameIdentity(identity, file.Identity);
}

bool IsNamedFile(int fd) {
  struct stat opened;
  FileIdentity named;
  return NamedFile[0] != 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
         IdentityOfName(NamedFile, named) && SameIdentity(IdentityOf(opened), named);
}

void FlushFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  while (fsync(file.Handle) != 0) {
    if (errno == EINTR) continue;
    // A file system that cannot flush has nothing more to give.
    if (errno != EINVAL) SetFailure(FailureCodeFor(errno));
    return;
  }
}

// The lock's refusals: another holder has it (33); a file system without
// locks is worked on unlocked. False when the program goes on.
static bool Refused(int error) {
  if (error == EWOULDBLOCK || error == EAGAIN || error == EACCES) {
    SetFailure(LockViolation);
    return true;
  }
  if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) return false;
  SetFailure(FailureCodeFor(error));
  return true;
}

// Two advisory locks of the open file itself, so that the program's other
// handles on the same file, opened and closed meanwhile, leave them in
// place: an flock, which another run of this program meets, and a record
// lock on the whole file, which programs that lock records meet, the
// Windows programs under Wine among them (Wine keeps their locks as POSIX
// record locks). The record lock belongs to the open file where the
// system has such locks; a lock of the process, where it has not, lasts
// only until the scan closes its own handle.
void LockFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  while (flock(file.Handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (Refused(errno)) return;
    break;
  }
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
#ifdef F_OFD_SETLK
  int locked = fcntl(file.Handle, F_OFD_SETLK, &whole);
  // A kernel older than such locks.
  if (locked != 0 && errno == EINVAL) locked = fcntl(file.Handle, F_SETLK, &whole);
#else
  int locked = fcntl(file.Handle, F_SETLK, &whole);
#endif
  if (locked != 0) Refused(errno);
}

int32_t FileLength(ByteFile& file) {
  if (!CheckOpen(file)) return 0;
  struct stat info;
  if (fstat(file.Handle, &info) != 0) {
    SetFailure(FailureCodeFor(errno));
    return 0;
  }
  if (info.st_size > 0x7FFFFFFF) return -1;
  return static_cast<int32_t>(info.st_size);
}

void CloseFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  file.IsOpen = false;
  if (close(file.Handle) != 0 && errno != EINTR) SetFailure(FailureCodeFor(errno));
}
