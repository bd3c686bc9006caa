// Program start on POSIX: the services come up, then the main procedure.
#include <unistd.h>

#include "platform/posix/host.h"

int main(int argc, char** argv) {
  OpenStandardDescriptors();
  SetCommandLine(argc, argv);
  InstallSignals();
  if (!StartConsole()) {
    static const char Reason[] =
        "A terminal is required: this program shows a warning and waits for a key.\n";
    if (write(STDERR_FILENO, Reason, sizeof Reason - 1) < 0) {
      // Nothing more can be said; the report below still carries the code.
    }
    SetFailure(NoConsole);
    FailureCheck();
  }
  RunProgram();
  EndRun(0);
}
