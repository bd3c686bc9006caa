// File services on Windows: the system's own name lookup, every open for
// reading and writing, files shared with the program's own other handles.
#include "platform/win/internal.h"

// The program's one vocabulary over Windows' errors: DOS's own numbers
// where Windows kept them, the nearest DOS failure for the rest, and 241
// for what DOS has no word for.
static uint8_t FailureCodeFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return static_cast<uint8_t>(error);  // the DOS numbers, 2 to 5, 32 and 33
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return PathNotFound;
    case ERROR_INVALID_HANDLE:
      return FileNotOpen;
    case ERROR_WRITE_PROTECT:
      return WriteProtected;
    case ERROR_NOT_READY:
      return DriveNotReady;
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return GeneralFailure;
    case ERROR_HANDLE_EOF:
      return ReadPastEnd;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return DiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return OutOfMemory;
  }
  return HostError;
}

// The open files' handles; a ByteFile holds its slot's number.
static const int HandleSlots = 8;
static HANDLE Handles[HandleSlots];

static void FailWithLastError() { SetFailure(FailureCodeFor(GetLastError())); }

static HANDLE HandleOf(const ByteFile& file) { return Handles[file.Handle]; }

bool FileExists(const char* name) {
  char search[FileNameLimit + 1];
  CopyName(search, name);
  WIN32_FIND_DATAA found;
  const HANDLE h = FindFirstFileA(search, &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

// The volume and file index tell files apart, whatever name they are under.
static bool IdentityOf(HANDLE h, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  identity = {{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, 0}};
  return true;
}

// The name the latest OpenExisting was asked for.
static char NamedFile[FileNameLimit + 1];

// A handle on the file a name leads to, with no access, so that a
// read-only file or one another program holds answers too.
static HANDLE QueryHandle(const char* name) {
  return CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

static bool IdentityOfName(const char* name, FileIdentity& identity) {
  const HANDLE h = QueryHandle(name);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(h, identity);
  CloseHandle(h);
  return known;
}

// Whether two handles are on one file, by the file ID and volume of each
// (FILE_ID_INFO, from Windows 8 on), else by their identities. Wine
// answers only the first for a handle it was given by its Unix side, as a
// redirected standard output is, and gives such a handle no volume
// serial; there the file IDs decide.
static bool SameFile(HANDLE a, HANDLE b) {
  FILE_ID_INFO first;
  FILE_ID_INFO second;
  if (GetFileInformationByHandleEx(a, FileIdInfo, &first, sizeof first) &&
      GetFileInformationByHandleEx(b, FileIdInfo, &second, sizeof second)) {
    for (int i = 0; i < 16; i++) {
      if (first.FileId.Identifier[i] != second.FileId.Identifier[i]) return false;
    }
    return first.VolumeSerialNumber == second.VolumeSerialNumber || first.VolumeSerialNumber == 0 ||
           second.VolumeSerialNumber == 0;
  }
  FileIdentity one;
  FileIdentity other;
  return IdentityOf(a, one) && IdentityOf(b, other) && SameIdentity(one, other);
}

void OpenExisting(ByteFile& file, const char* name) {
  CopyName(file.Name, name);
  CopyName(NamedFile, name);
  file.IsOpen = false;
  int slot = 0;
  while (slot < HandleSlots && Handles[slot] != nullptr) slot++;
  if (slot == HandleSlots) {
    SetFailure(NoFreeHandle);
    return;
  }
  const HANDLE h = CreateFileA(file.Name, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return;
  }
  if (!IdentityOf(h, file.Identity)) {
    FailWithLastError();
    CloseHandle(h);
    return;
  }
  Handles[slot] = h;
  file.Handle = static_cast<uint16_t>(slot);
  file.IsOpen = true;
}

void SeekTo(ByteFile& file, int32_t position) {
  if (!CheckOpen(file)) return;
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!SetFilePointerEx(HandleOf(file), to, nullptr, FILE_BEGIN)) FailWithLastError();
}

// The count the system moved, when it answered yes.
static bool Moved(BOOL ok, DWORD done, uint16_t& moved) {
  if (!ok) {
    FailWithLastError();
    return false;
  }
  moved = static_cast<uint16_t>(done);
  return true;
}

bool PortRawRead(ByteFile& file, void* buffer, uint16_t count, uint16_t& moved) {
  DWORD done = 0;
  const BOOL ok = ReadFile(HandleOf(file), buffer, count, &done, nullptr);
  return Moved(ok, done, moved);
}

bool PortRawWrite(ByteFile& file, const void* buffer, uint16_t count, uint16_t& moved) {
  DWORD done = 0;
  const BOOL ok = WriteFile(HandleOf(file), buffer, count, &done, nullptr);
  return Moved(ok, done, moved);
}

uint16_t WriteBlock(ByteFile& file, const uint8_t* buffer, uint16_t count) {
  if (count == 0) return 0;
  return WriteRequest(file, buffer, count);
}

// A read may bring fewer bytes than asked before the end of the file (a
// share, a pipe): reads are made until the end, a failure or the count.
uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count) {
  uint16_t total = 0;
  while (total < count) {
    const uint16_t got = ReadRequest(file, buffer + total, static_cast<uint16_t>(count - total));
    if (got == 0) break;
    total = static_cast<uint16_t>(total + got);
  }
  return total;
}

bool NameLeadsTo(const char* name, const ByteFile& file) {
  char path[FileNameLimit + 1];
  CopyName(path, name);
  FileIdentity identity;
  return file.IsOpen && IdentityOfName(path, identity) && SameIdentity(identity, file.Identity);
}

bool IsNamedFile(HANDLE handle) {
  if (NamedFile[0] == 0 || GetFileType(handle) != FILE_TYPE_DISK) return false;
  const HANDLE named = QueryHandle(NamedFile);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(handle, named);
  CloseHandle(named);
  return same;
}

void FlushFile(ByteFile& file) {
  if (CheckOpen(file) && !FlushFileBuffers(HandleOf(file))) FailWithLastError();
}

// Windows locks are mandatory: a lock on the file's bytes would refuse
// the program's own stream its reads. The lock is taken on a byte far
// past any end a file here can have, which every run asks for and no
// read touches.
void LockFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  OVERLAPPED at = {};
  at.OffsetHigh = 0x7FFFFFFF;
  if (!LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    FailWithLastError();
  }
}

// A file of 2 GiB or more reads as a negative size.
int32_t FileLength(ByteFile& file) {
  if (!CheckOpen(file)) return 0;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(file), &size)) {
    FailWithLastError();
    return 0;
  }
  return size.QuadPart > 0x7FFFFFFF ? -1 : static_cast<int32_t>(size.QuadPart);
}

void CloseFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  file.IsOpen = false;
  const HANDLE h = HandleOf(file);
  Handles[file.Handle] = nullptr;
  if (!CloseHandle(h)) FailWithLastError();
}
