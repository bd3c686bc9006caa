// The command line in the web page: the value the player typed into the
// page's field, as a command interpreter would pass the text after the
// program's name. A value longer than the tail's room is no argument at
// all, as a command tail the system may have cut.
#include "platform/web/internal.h"

bool FirstArgument(char argument[TextLimit + 1]) {
  char tail[4 * (TextLimit + 1)];
  const int32_t length = PageCommandTail(tail, sizeof tail - 1);
  if (length < 0) return false;
  tail[length] = 0;
  return FirstWordOf(tail, argument);
}
