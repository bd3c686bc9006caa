// The command line on POSIX: the arguments the program was started with.
#include "platform/posix/internal.h"

static int ArgumentCount = 0;
static char** Arguments = nullptr;

void SetCommandLine(int argc, char** argv) {
  ArgumentCount = argc;
  Arguments = argv;
}

// The command tail is the arguments joined by blanks, as a DOS command
// interpreter would pass them. A word can't run from one argument into the
// next, so the first word of the tail is that of the first argument that
// has one.
bool FirstArgument(char argument[TextLimit + 1]) {
  for (int i = 1; i < ArgumentCount; i++) {
    const bool fits = FirstWordOf(Arguments[i], argument);
    if (argument[0] != 0) return fits;
  }
  argument[0] = 0;
  return true;
}
