// Program start on DOS: the services come up, then the main procedure.
#include "platform/dos/host.h"

extern "C" __attribute__((used)) void DosMain() {
  TakeSystemVectors();
  // A PC always has its screen and keyboard: the console always starts.
  StartConsole();
  // The Ctrl-Break watcher comes last, with the console.
  TakeBreakVector();
  RunProgram();
  EndRun(0);
}
