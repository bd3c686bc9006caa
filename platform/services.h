// Console, command-line, file, heap and process services that the program
// logic runs on. Each platform folder implements every operation here; the
// build links exactly one of them.
#ifndef PLATFORM_SERVICES_H
#define PLATFORM_SERVICES_H

#include <stddef.h>
#include <stdint.h>

// Longest file name the file services use; longer names are cut.
const int FileNameLimit = 79;

// A file of one-byte records, filled in by the file operations.
struct ByteFile {
  bool IsOpen;
  uint16_t Handle;
  uint16_t RecordSize;
  char Name[FileNameLimit + 1];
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

// Command line: the first blank-separated argument, or "" (at most 255
// characters, NUL-terminated).
void FirstArgument(char argument[256]);

// Files. Every operation but FileExists must be followed by FailureCheck.
bool FileExists(const char* name);
void OpenExisting(ByteFile& file, const char* name);
void SeekTo(ByteFile& file, int32_t position);
uint8_t ReadFileByte(ByteFile& file);
void WriteFileByte(ByteFile& file, uint8_t value);
uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count);
int32_t FileLength(ByteFile& file);
void CloseFile(ByteFile& file);

// Heap. AllocateBlock never returns without a block.
void* AllocateBlock(uint16_t size);
void ReleaseBlock(void* block, uint16_t size);

// Run-ending interrupts (the system's Ctrl-C, a hang-up, a termination
// request) arriving between these two calls wait until the second one, so
// that a run never stops between two patch sites.
void HoldInterrupts();
void ReleaseInterrupts();

// Process and failure.
void FailureCheck();
[[noreturn]] void FailRun(uint8_t code, FailureSite site);
[[noreturn]] void EndRun(uint8_t status);

// The main procedure, which the platform's start-up calls once its
// services are ready.
void RunProgram();

#endif
