// RCLOG FILE: appends the exit status of the program that ran before it
// (INT 21h function 4Dh) to FILE as three digits and a line end.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  uint16_t ax = 0x4D00, dx = 0;
  CallDos(ax, 0, 0, dx);
  const uint8_t code = static_cast<uint8_t>(ax & 0xFF);
  Words words;
  const char* name = FirstArgument(words);
  char line[5] = {static_cast<char>('0' + code / 100), static_cast<char>('0' + code / 10 % 10),
                  static_cast<char>('0' + code % 10), '\r', '\n'};
  AppendToFile(name, line, sizeof line);
  Exit(0);
}
