// SCRSAVE FILE: appends the 80x25 text screen (character and attribute of
// each cell), then the cursor's row and column, to FILE.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  const char* name = FirstArgument(words);
  static uint8_t screen[80 * 25 * 2 + 2];
  for (uint16_t i = 0; i < 80 * 25 * 2; i++) screen[i] = PeekByte(0xB800, i);
  uint16_t ax = 0x0300, bx = 0, cx = 0, dx = 0;
  CallVideo(ax, bx, cx, dx);
  screen[80 * 25 * 2] = static_cast<uint8_t>(dx >> 8);
  screen[80 * 25 * 2 + 1] = static_cast<uint8_t>(dx & 0xFF);
  AppendToFile(name, screen, sizeof screen);
  Exit(0);
}
