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

// The fault comes inside the call, as DOS raises it: whatever the fault's
// handler does with the registers, the caller's are put back before the
// call goes on to DOS, or fails, and only what DOS returns changes (AX and
// the carry flag of a failed call).
extern "C" __attribute__((naked)) void OnDos() {
  asm volatile(
      "cmpw $0, %cs:CallsLeft\n\t"
      "je 9f\n\t"
      "cmpb %cs:FaultFunction, %ah\n\t"
      "jne 9f\n\t"
      "decw %cs:CallsLeft\n\t"
      "jnz 9f\n\t"
      "pushaw\n\t"
      "pushw %ds\n\t"
      "pushw %es\n\t"
      "cmpb $'B', %cs:FaultKind\n\t"
      "jne 0f\n\t"
      "int $0x1b\n\t"
      "jmp 8f\n"
      "0:\n\t"
      "cmpb $'C', %cs:FaultKind\n\t"
      "jne 1f\n\t"
      "int $0x23\n\t"
      "jmp 8f\n"
      "1:\n\t"
      "movw $0x0100, %ax\n\t"
      "movw %cs:DeviceErrorNumber, %di\n\t"
      "int $0x24\n\t"
      "cmpb $3, %al\n\t"
      "jne 8f\n\t"
      // "Fail": error 83 in AX and the carry flag set in the caller's flags.
      "popw %es\n\t"
      "popw %ds\n\t"
      "popaw\n\t"
      "movw $83, %ax\n\t"
      "pushw %bp\n\t"
      "movw %sp, %bp\n\t"
      "orw $1, 6(%bp)\n\t"
      "popw %bp\n\t"
      "iretw\n"
      "8:\n\t"
      "popw %es\n\t"
      "popw %ds\n\t"
      "popaw\n"
      "9:\n\t"
      "ljmpw *%cs:PreviousDos");
}

extern "C" __attribute__((used)) void DosMain() {
  Words words;
  FaultKind = static_cast<uint8_t>(FirstArgument(words)[0]);
  if (!NextWord(words)) Exit(2);
  FaultFunction = static_cast<uint8_t>(HexValue(words.Word));
  CallsLeft = NextWord(words) ? DecimalValue(words.Word) : 1;
  DeviceErrorNumber = NextWord(words) ? DecimalValue(words.Word) : 0;
  HookVector(0x21, OnDos, PreviousDos);
  StayResident();
}
