// VIDMODE N: sets video mode N (decimal) through INT 10h function 00h.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  Video(static_cast<uint16_t>(DecimalValue(FirstArgument(words)) & 0xFF));
  Exit(0);
}
