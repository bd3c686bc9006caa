// The process on Windows: the place of a check, the hold on the console's
// run-ending events, and the end of a run.

#include "platform/shared/report.h"
#include "platform/win/internal.h"

// The place of a check: its code address counted from the program's
// image, split into a 64 KiB segment and an offset.
FailureSite PortSiteOf(const void* codeAddress) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(codeAddress) -
                           reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
  return {static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset & 0xFFFF)};
}

// Run-ending console events (the window closed, logoff, shutdown) that
// come while the patch is written wait here until it is done.
static volatile LONG HoldDepth = 0;

void HoldInterrupts() { InterlockedIncrement(&HoldDepth); }

void ReleaseInterrupts() { InterlockedDecrement(&HoldDepth); }

void PortSettleRun() { RestoreConsole(); }

// Writes the report line to standard output, unless standard output is
// the target itself: the line must not land in the game's file. The exit
// status still tells the failure.
void PortWriteReport(uint8_t code, FailureSite site) {
  const ReportLine line = FormatReport(code, site);
  DWORD written = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsNamedFile(out)) WriteFile(out, line.Text, sizeof line.Text - 1, &written, nullptr);
}

// The status a settled run leaves with, once it is known (-1 before):
// the window closed while the last screen waits for its key ends the
// program with it.
static volatile LONG LeavingStatus = -1;

void PortLeaveWith(uint8_t status) {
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
