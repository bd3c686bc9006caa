// DOSFAULT KIND FN K [D]: stays resident and, on the K-th INT 21h call of
// function FN (hex), does what DOS does on a fault it would report:
//   B  raises INT 1Bh (Ctrl-Break pressed during the call), then runs it;
//   C  raises INT 23h (Ctrl-C noticed during the call), then runs the call;
//   E  raises INT 24h for device error D (DI = D; 0, write-protected, when
//      not given) and, when the handler answers "fail" (AL = 3), fails the
//      call with error 83.
#include "tests/dos/helper.h"

extern "C" {
volatile uint16_t CallsLeft;
volatile uint8_t FaultFunction;
volatile uint8_t FaultKind;
volatile uint16_t DeviceErrorNumber;
__attribute__((used)) FarPointer PreviousDos;
}

extern "C" __attribute__((naked)) void OnDos() {
  asm volatile(
      "cmpw $0, %cs:CallsLeft\n\t"
      "je 9f\n\t"
      "cmpb %cs:FaultFunction, %ah\n\t"
      "jne 9f\n\t"
      "decw %cs:CallsLeft\n\t"
      "jnz 9f\n\t"
      "cmpb $'B', %cs:FaultKind\n\t"
      "jne 0f\n\t"
      "int $0x1b\n\t"
      "jmp 9f\n"
      "0:\n\t"
      "cmpb $'C', %cs:FaultKind\n\t"
      "jne 1f\n\t"
      "int $0x23\n\t"
      "jmp 9f\n"
      "1:\n\t"
      "pushw %bp\n\t"
      "pushw %si\n\t"
      "movw $0x0100, %ax\n\t"
      "movw %cs:DeviceErrorNumber, %di\n\t"
      "int $0x24\n\t"
      "popw %si\n\t"
      "popw %bp\n\t"
      "cmpb $3, %al\n\t"
      "jne 9f\n\t"
      "movw $83, %ax\n\t"
      "pushw %bp\n\t"
      "movw %sp, %bp\n\t"
      "orw $1, 6(%bp)\n\t"
      "popw %bp\n\t"
      "iretw\n"
      "9:\n\t"
      "ljmpw *%cs:PreviousDos");
}

extern "C" __attribute__((used)) void DosMain() {
  char tail[130];
  CommandTail(tail);
  const char* p = tail;
  char word[130];
  if (!NextWord(p, word)) Exit(2);
  FaultKind = static_cast<uint8_t>(word[0]);
  if (!NextWord(p, word)) Exit(2);
  FaultFunction = static_cast<uint8_t>(HexValue(word));
  CallsLeft = NextWord(p, word) ? DecimalValue(word) : 1;
  DeviceErrorNumber = NextWord(p, word) ? DecimalValue(word) : 0;
  PreviousDos = GetVector(0x21);
  SetVector(0x21, {Near(reinterpret_cast<void*>(OnDos)), CodeSegment()});
  StayResident();
}
