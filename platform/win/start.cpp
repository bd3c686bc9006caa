// Program start on Windows, without a C runtime: the services come up,
// then the main procedure.
#include "platform/win/host.h"

extern "C" void __stdcall Start() {
  if (!StartConsole()) {
    static const char Reason[] =
        "A console is required: this program shows a warning and waits for a key.\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), Reason, sizeof Reason - 1, &written, nullptr);
    SetFailure(NoConsole);
    FailureCheck();
  }
  RunProgram();
  EndRun(0);
}
