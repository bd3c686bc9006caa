// Program start on DOS: the services come up, then the main procedure.
#include "platform/dos/internal.h"

extern "C" __attribute__((used)) void DosMain() {
  TakeSystemVectors();
  const bool consoleStarted = StartConsole();
  // The Ctrl-Break watcher comes last, with the console.
  TakeBreakVector();
  RequireConsole(consoleStarted);
  RunProgram();
  EndRun(0);
}
