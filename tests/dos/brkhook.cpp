// BRKHOOK K: stays resident and, on the K-th blocking keyboard read
// (INT 16h function 00h or 10h), does what the BIOS does for Ctrl-Break:
// raises INT 1Bh and queues the empty key word, which the read returns.
#include "tests/dos/helper.h"

extern "C" {
volatile uint16_t ReadsLeft;
__attribute__((used)) FarPointer PreviousKeyboard;
}

extern "C" __attribute__((naked)) void OnKeyboard() {
  asm volatile(
      "cmpw $0, %cs:ReadsLeft\n\t"
      "je 2f\n\t"
      "cmpb $0x00, %ah\n\t"
      "je 1f\n\t"
      "cmpb $0x10, %ah\n\t"
      "jne 2f\n"
      "1:\n\t"
      "decw %cs:ReadsLeft\n\t"
      "jnz 2f\n\t"
      "int $0x1b\n\t"
      "pushw %ax\n\t"
      "pushw %cx\n\t"
      "movw $0x0500, %ax\n\t"
      "xorw %cx, %cx\n\t"
      "int $0x16\n\t"
      "popw %cx\n\t"
      "popw %ax\n"
      "2:\n\t"
      "ljmpw *%cs:PreviousKeyboard");
}

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  ReadWords(words);
  ReadsLeft = NextWord(words) ? DecimalValue(words.Word) : 1;
  HookVector(0x16, OnKeyboard, PreviousKeyboard);
  StayResident();
}
