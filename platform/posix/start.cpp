// Program start on POSIX: the services come up, then the main procedure.
#include "platform/posix/host.h"

int main(int argc, char** argv) {
  OpenStandardDescriptors();
  SetCommandLine(argc, argv);
  InstallSignals();
  RequireConsole(StartConsole());
  RunProgram();
  EndRun(0);
}
