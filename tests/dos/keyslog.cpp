// KEYSLOG FILE: appends to FILE one byte, the number of keys waiting in
// the BIOS keyboard queue, unread: what the shell would read next.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  const char* name = FirstArgument(words);
  uint8_t count = 0;
  while (KeyIsWaiting()) {
    ReadKeyWord();
    count++;
  }
  AppendToFile(name, &count, 1);
  Exit(0);
}
