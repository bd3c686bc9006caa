// Program start on POSIX: the services come up, then the main procedure.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/internal.h"

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null where they were
// closed), so that no file the program opens takes their place.
static void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one just found closed.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);
  }
}

int main(int argc, char** argv) {
  OpenStandardDescriptors();
  SetCommandLine(argc, argv);
  InstallSignals();
  RequireConsole(StartConsole());
  RunProgram();
  EndRun(0);
}
