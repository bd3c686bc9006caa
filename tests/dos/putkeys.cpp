// PUTKEYS w1 w2 ...: stores key words (hex: scan code, then character
// code) in the BIOS keyboard queue; 0000 is the empty key word.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  char tail[130];
  CommandTail(tail);
  const char* p = tail;
  char word[130];
  while (NextWord(p, word)) {
    StoreKeyWord(HexValue(word));
  }
  Exit(0);
}
