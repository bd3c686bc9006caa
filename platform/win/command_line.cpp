// The command line on Windows: the one text the system passed, the
// program's name first.
#include "platform/win/internal.h"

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

bool FirstArgument(char argument[TextLimit + 1]) { return FirstWordOf(CommandTail(), argument); }
