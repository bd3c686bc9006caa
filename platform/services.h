// Console, command-line, file, heap and process services that the program
// logic runs on. Each platform folder implements every operation here; the
// build links exactly one of them.
#ifndef PLATFORM_SERVICES_H
#define PLATFORM_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#include "platform/failure_codes.h"

// Longest text the program handles (an argument, a file name as given),
// and the longest file name the file services use; longer names are cut.
const int TextLimit = 255;
const int FileNameLimit = 79;

// Which file an open handle refers to, as the system tells files apart:
// two handles on the same file have equal identities. A system that
// cannot tell gives every file the same one.
struct FileIdentity {
  uint32_t Words[4];
};

inline bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  for (int i = 0; i < 4; i++) {
    if (a.Words[i] != b.Words[i]) return false;
  }
  return true;
}

// A file of one-byte records, filled in by the file operations.
struct ByteFile {
  bool IsOpen;
  uint16_t Handle;
  char Name[FileNameLimit + 1];
  FileIdentity Identity;  // set by OpenExisting
};

// Where a failure was found: fixed for each check site.
struct FailureSite {
  uint16_t Segment;
  uint16_t Offset;
};

// Console. Output is on the screen when a call returns.
void ClearScreen();
void WriteText(const char* text);
void WriteChar(char c);
void WriteLine(const char* text);
uint8_t ReadKeyNoEcho();

// Command line: the first blank-separated argument, or "" (NUL-terminated).
// False when the argument can't be trusted: longer than the TextLimit
// characters a text holds (argument then holds its first TextLimit), or in
// a command tail the system may have cut.
bool FirstArgument(char argument[TextLimit + 1]);

// Files. Every operation but FileExists and NameLeadsTo, which never fail,
// must be followed by FailureCheck. A name is found in any case of its
// letters, as DOS finds a file: where a folder holds entries that differ
// from it only in case, the one of exactly that name, else the first of
// them in the order of their names (a system whose folders ignore case
// has one such entry at most).
bool FileExists(const char* name);
void OpenExisting(ByteFile& file, const char* name);
void SeekTo(ByteFile& file, int32_t position);
uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count);
// Writes count bytes from the position in one request and returns how many
// the system took; fewer than count fails with 101 (a full disk). A count
// of 0 writes nothing.
uint16_t WriteBlock(ByteFile& file, const uint8_t* buffer, uint16_t count);
// True when the name leads to the file open as file now, false when it
// leads elsewhere or nowhere; never fails.
bool NameLeadsTo(const char* name, const ByteFile& file);
// Puts every byte written so far on the disk before it returns.
void FlushFile(ByteFile& file);
// Takes an exclusive lock on the file that lasts until it is closed, so
// that a second run on the same file cannot work on it meanwhile; fails
// with 33 (lock violation) when another holder has it.
void LockFile(ByteFile& file);
// The file's size; a file of 2 GiB or more, which a 32-bit count cannot
// hold, gives a negative size.
int32_t FileLength(ByteFile& file);
void CloseFile(ByteFile& file);

// The first byte equal to value in [from, to), or to when there is none:
// the fastest search the machine has. It never fails.
const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value);

// Heap. AllocateBlock never returns without a block. A run holds one
// block at a time, the byte stream's buffer of StreamBufferSize bytes;
// a platform's heap has room for it.
const uint16_t StreamBufferSize = 2048;
void* AllocateBlock(uint16_t size);
void ReleaseBlock(void* block, uint16_t size);

// Run-ending interrupts (the system's Ctrl-C, a hang-up, a termination
// request, any other signal that would end or stop the program) arriving
// between these two calls wait until the second one, so that a run never
// stops while the target is being written.
void HoldInterrupts();
void ReleaseInterrupts();

// Process and failure.
void FailureCheck();
// The failure of the operation just made, which is then no longer pending
// (0 for none): lets a caller undo a part-done change before it reports
// the failure with SetFailure and FailureCheck.
uint8_t TakeFailure();
// Records a failure for the next FailureCheck.
void SetFailure(uint8_t code);
[[noreturn]] void FailRun(uint8_t code, FailureSite site);
[[noreturn]] void EndRun(uint8_t status);

// The main procedure, which the platform's start-up calls once its
// services are ready.
void RunProgram();

#endif
