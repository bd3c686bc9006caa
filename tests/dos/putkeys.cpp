// PUTKEYS w1 w2 ...: stores key words (hex: scan code, then character
// code) in the BIOS keyboard queue; 0000 is the empty key word.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  ReadWords(words);
  while (NextWord(words)) {
    StoreKeyWord(HexValue(words.Word));
  }
  Exit(0);
}
