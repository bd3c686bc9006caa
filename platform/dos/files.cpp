// File services through INT 21h: handles, one access mode (read and write)
// for every open.
#include "platform/dos/bios.h"
#include "platform/dos/internal.h"

// The failure code for an error that INT 21h returned in AX.
static uint8_t FailureCodeFor(uint16_t error) {
  // 83: the call failed because the critical-error handler said so. The
  // note of the device error is used up here.
  if (CriticalErrorSeen || error == 83) {
    CriticalErrorSeen = 0;
    return static_cast<uint8_t>(DeviceError + (CriticalErrorNumber & 0x1F));
  }
  // DOSBox leaves AX unchanged when it refuses some opens; the extended
  // error then holds the system's code.
  if (error > 255) error = ExtendedError();
  if (error == 0 || error > 255) return 1;
  return static_cast<uint8_t>(error);
}

// Records the failure of a file call that set the carry flag; true when
// the call succeeded.
static bool Succeeded(bool carry, uint16_t error) {
  if (carry) SetFailure(FailureCodeFor(error));
  return !carry;
}

// The attribute bit of a file that may not be written.
static const uint16_t ReadOnlyAttribute = 0x01;

bool FileExists(const char* name) {
  char search[FileNameLimit + 1];
  CopyName(search, name);
  uint8_t transferArea[128];
  Dos(0x1A00, 0, 0, Near(transferArea));
  const bool failed = Dos(0x4E00, 0, 63, Near(search));
  // A device error met by the search is an answer here, not a failure.
  CriticalErrorSeen = 0;
  SetFailure(NoFailure);
  return !failed;
}

void OpenExisting(ByteFile& file, const char* name) {
  CopyName(file.Name, name);
  file.IsOpen = false;
  // DOS refuses to open a read-only file for writing, with error 5, but
  // DOSBox's FAT driver for disk images opens it: the attribute is asked
  // first, so that such a file is refused on every drive at this point.
  // Where the question fails, the open below meets the same fault and
  // reports it, so a device error's note is left for the open to make.
  uint16_t ax = 0x4300, attributes;
  if (CallDosOnName(ax, attributes, Near(file.Name))) {
    CriticalErrorSeen = 0;
  } else if (attributes & ReadOnlyAttribute) {
    SetFailure(AccessDenied);
    return;
  }
  ax = 0x3D02;
  if (!Succeeded(CallDosOnName(ax, attributes, Near(file.Name)), ax)) return;
  file.Handle = ax;
  // DOS cannot tell whether two names lead to one file; within a run no
  // other program changes the disk.
  file.Identity = {};
  file.IsOpen = true;
}

// Function 42h with AL = method; the new position. After a failure the
// value means nothing and the failure is pending.
__attribute__((noinline)) static uint32_t Seek(const ByteFile& file, uint8_t method, uint32_t distance) {
  uint16_t ax = static_cast<uint16_t>(0x4200 | method), dx = static_cast<uint16_t>(distance);
  Succeeded(CallDos(ax, file.Handle, static_cast<uint16_t>(distance >> 16), dx), ax);
  return static_cast<uint32_t>(dx) << 16 | ax;
}

// Function 3Fh (read) or 40h (write) of count bytes.
static bool RawCall(uint16_t function, ByteFile& file, const void* buffer, uint16_t count, uint16_t& moved) {
  uint16_t ax = function, dx = Near(buffer);
  if (!Succeeded(CallDos(ax, file.Handle, count, dx), ax)) return false;
  moved = ax;
  return true;
}

bool PortRawRead(ByteFile& file, void* buffer, uint16_t count, uint16_t& moved) {
  return RawCall(0x3F00, file, buffer, count, moved);
}

bool PortRawWrite(ByteFile& file, const void* buffer, uint16_t count, uint16_t& moved) {
  return RawCall(0x4000, file, buffer, count, moved);
}

// DOSBox's driver for FAT disk images drops the sector it holds when the
// position reaches an end of the file that falls on a cluster boundary (a
// seek to the end, or a read up to it), and a seek back does not take it
// up again: the next read then comes from the start of the sector and the
// next write is lost. A read of no bytes takes the sector up again, and a
// second seek puts the position back within it. Elsewhere a read of no
// bytes does nothing.
static void SeekFrom(ByteFile& file, uint32_t position) {
  Seek(file, 0, position);
  ReadRequest(file, nullptr, 0);
  Seek(file, 0, position);
}

void SeekTo(ByteFile& file, int32_t position) {
  if (CheckOpen(file)) SeekFrom(file, static_cast<uint32_t>(position));
}

// DOS brings fewer bytes than asked only at the end of the file.
uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count) {
  return ReadRequest(file, buffer, count);
}

// Function 68h (commit file) came with DOS 3.30; earlier versions have no
// way to ask for it and are not asked. True when the bytes are on the disk
// or could not be asked for.
static bool Commit(ByteFile& file) {
  // AL the major version, AH the minor one: swapped, they compare as one.
  const uint16_t version = DosVersion();
  if (static_cast<uint16_t>(version << 8 | version >> 8) < 0x031E) return true;
  uint16_t ax = 0x6800, dx = 0;
  return Succeeded(CallDos(ax, file.Handle, 0, dx), ax);
}

// Function 40h with CX = 0 would cut the file at the position: a count of
// 0 makes no call. DOS keeps what is written in its buffers, and a disk
// refuses it only when they are written out: each write is committed at
// once, so that the count says what reached the file. A disk that is
// write-protected took none of it.
uint16_t WriteBlock(ByteFile& file, const uint8_t* buffer, uint16_t count) {
  if (count == 0) return 0;
  uint16_t written = WriteRequest(file, buffer, count);
  if (written == count && !Commit(file)) {
    const uint8_t failure = TakeFailure();
    if (failure == WriteProtected) written = 0;
    SetFailure(failure);
  }
  return written;
}

// DOS cannot tell where a name leads but by opening it, and no other
// program changes the disk during a run.
bool NameLeadsTo(const char*, const ByteFile&) { return true; }

// Every write was committed as it was made.
void FlushFile(ByteFile& file) { CheckOpen(file); }

// DOS runs one program at a time. A multitasker's SHARE would lock the
// file against the program's own second handle too, so nothing is locked.
void LockFile(ByteFile& file) { CheckOpen(file); }

// A file of 2 GiB or more reads as a negative size.
int32_t FileLength(ByteFile& file) {
  if (!CheckOpen(file)) return 0;
  const uint32_t here = Seek(file, 1, 0);
  const uint32_t size = Seek(file, 2, 0);
  SeekFrom(file, here);
  return static_cast<int32_t>(size);
}

void CloseFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  file.IsOpen = false;
  uint16_t ax = 0x3E00, dx = 0;
  Succeeded(CallDos(ax, file.Handle, 0, dx), ax);
}
