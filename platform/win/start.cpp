// Program start on Windows, without a C runtime: the services come up,
// then the main procedure.
#include "platform/win/internal.h"

extern "C" void __stdcall Start() {
  RequireConsole(StartConsole());
  RunProgram();
  EndRun(0);
}
