// VECLOG FILE: appends the interrupt vectors 00h, 1Bh, 23h and 24h
// (offset and segment of each, 16 bytes) to FILE.
#include "tests/dos/helper.h"

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  const char* name = FirstArgument(words);
  const uint8_t numbers[4] = {0x00, 0x1B, 0x23, 0x24};
  FarPointer vectors[4];
  for (int i = 0; i < 4; i++) vectors[i] = GetVector(numbers[i]);
  AppendToFile(name, vectors, sizeof vectors);
  Exit(0);
}
