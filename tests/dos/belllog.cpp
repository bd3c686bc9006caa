// BELLLOG: stays resident and counts the bells rung through the BIOS
// teletype call (INT 10h function 0Eh with AL = 7).
// BELLLOG FILE: appends the resident copy's count (2 bytes) to FILE; the
// copy is found through the INT 10h vector, its count at the same offset
// as in this copy.
#include "tests/dos/helper.h"

extern "C" {
__attribute__((used)) volatile uint16_t Bells;
__attribute__((used)) FarPointer PreviousVideo;
}

extern "C" __attribute__((naked)) void OnVideo() {
  asm volatile(
      "cmpw $0x0E07, %ax\n\t"
      "jne 1f\n\t"
      "incw %cs:Bells\n"
      "1:\n\t"
      "ljmpw *%cs:PreviousVideo");
}

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  ReadWords(words);
  if (NextWord(words)) {
    const uint16_t resident = GetVector(0x10).Segment;
    const uint16_t at = Near(const_cast<uint16_t*>(&Bells));
    const uint8_t count[2] = {PeekByte(resident, at), PeekByte(resident, static_cast<uint16_t>(at + 1))};
    AppendToFile(words.Word, count, 2);
    Exit(0);
  }
  HookVector(0x10, OnVideo, PreviousVideo);
  StayResident();
}
