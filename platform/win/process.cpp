// Failure, heap, command-line and process services on Windows.
#include <emmintrin.h>

#include "platform/report.h"
#include "platform/win/host.h"

uint8_t FailureCodeFor(DWORD error) {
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

// The place of a check: its code address counted from the program's
// image, split into a 64 KiB segment and an offset.
FailureSite SiteOf(const void* codeAddress) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(codeAddress) -
                           reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
  return {static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset & 0xFFFF)};
}

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  if (block == nullptr) FailRun(OutOfMemory, SiteOf(__builtin_return_address(0)));
  return block;
}

void ReleaseBlock(void* block, uint16_t) { HeapFree(GetProcessHeap(), 0, block); }

// Sixteen bytes at a time with SSE2, which every x86-64 processor has.
const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  while (to - from >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
    from += 16;
  }
  while (from < to && *from != value) from++;
  return from;
}

// Run-ending console events (the window closed, logoff, shutdown) that
// come while the patch is written wait here until it is done.
static volatile LONG HoldDepth = 0;

void HoldInterrupts() { InterlockedIncrement(&HoldDepth); }

void ReleaseInterrupts() { InterlockedDecrement(&HoldDepth); }

// The command line after the program's name, as the system passed it.
static const char* CommandTail() {
  const char* p = GetCommandLineA();
  if (*p == '"') {
    for (p++; *p != 0 && *p != '"'; p++) {
    }
    if (*p == '"') p++;
  } else {
    while (static_cast<unsigned char>(*p) > 32) p++;
  }
  return p;
}

bool FirstArgument(char argument[256]) { return FirstWordOf(CommandTail(), argument); }

// Termination requests stay held from here to the exit, so that the
// ending cannot be cut short half-way.
void SettleRun() {
  HoldInterrupts();
  RestoreConsole();
}

// Writes the report line to standard output, unless standard output is
// the target itself: the line must not land in the game's file. The exit
// status still tells the failure.
void WriteReport(uint8_t code, FailureSite site) {
  const ReportLine line = FormatReport(code, site);
  DWORD written = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsNamedFile(out)) WriteFile(out, line.Text, sizeof line.Text - 1, &written, nullptr);
}

// The status a settled run leaves with, once it is known (-1 before):
// the window closed while the last screen waits for its key ends the
// program with it.
static volatile LONG LeavingStatus = -1;

void LeaveWith(uint8_t status) {
  LeavingStatus = status;
  if (ConsoleClosesWithProgram) AwaitClosingKey();
  ExitProcess(status);
  for (;;) {
  }
}

// Runs on a thread of its own. Ctrl-C and Ctrl-Break only set the flag;
// the window closed, logoff and shutdown end the run as the system's
// Ctrl-C interrupt does, once the patch is written.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    BreakRequested = 1;
    SetEvent(BreakEvent);
    return TRUE;
  }
  if (LeavingStatus >= 0) ExitProcess(static_cast<UINT>(LeavingStatus));
  while (HoldDepth > 0) Sleep(1);
  RestoreConsole();
  ExitProcess(InterruptedStatus);
  return TRUE;
}
