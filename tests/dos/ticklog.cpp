// TICKLOG FILE: appends the BIOS tick count (0040:006Ch, 18.2 a second)
// to FILE as four bytes, low byte first.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  const char* name = FirstArgument(words);
  uint8_t ticks[4];
  for (uint16_t i = 0; i < 4; i++) ticks[i] = PeekByte(0x40, static_cast<uint16_t>(0x6C + i));
  AppendToFile(name, ticks, sizeof ticks);
  Exit(0);
}
