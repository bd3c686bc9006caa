// Start-up, interrupt handlers, failure, heap and command line under DOS.
#include "platform/dos/bios.h"
#include "platform/dos/host.h"
#include "platform/report.h"

extern "C" {
__attribute__((used)) volatile uint8_t BreakRequested;
// Written by the critical-error handler: the device error number, and
// whether one came since the last file call.
__attribute__((used)) volatile uint16_t CriticalErrorNumber;
__attribute__((used)) volatile uint8_t CriticalErrorSeen;
extern uint8_t __heap_start[];
}

static uint8_t HoldDepth = 0;
static bool CtrlCHeld = false;

// Interrupt handlers: a few instructions each, reaching their values
// through CS, since DS is not ours when they are entered.
extern "C" __attribute__((naked)) void OnCtrlBreak() {
  asm volatile("movb $1, %cs:BreakRequested\n\tiretw");
}

// Fails the system call at once (AL = 3) and keeps the device error.
extern "C" __attribute__((naked)) void OnCriticalError() {
  asm volatile(
      "movw %di, %cs:CriticalErrorNumber\n\t"
      "movb $1, %cs:CriticalErrorSeen\n\t"
      "movb $3, %al\n\t"
      "iretw");
}

extern "C" void SystemCtrlC();
extern "C" void DivideFault(uint32_t offset);

extern "C" __attribute__((naked)) void OnSystemCtrlC() {
  asm volatile(
      "pushal\n\t"
      "pushw %ds\n\t"
      "pushw %es\n\t"
      "movw %cs, %ax\n\t"
      "movw %ax, %ds\n\t"
      "movw %ax, %es\n\t"
      "movzwl %sp, %esp\n\t"
      "cld\n\t"
      "calll SystemCtrlC\n\t"
      "popw %es\n\t"
      "popw %ds\n\t"
      "popal\n\t"
      "iretw");
}

extern "C" __attribute__((naked)) void OnDivideError() {
  asm volatile(
      "movw %cs, %ax\n\t"
      "movw %ax, %ds\n\t"
      "movw %ax, %es\n\t"
      "movw %sp, %bx\n\t"
      "movzwl %ss:(%bx), %eax\n\t"
      "movzwl %sp, %esp\n\t"
      "cld\n\t"
      "pushl %eax\n\t"
      "calll DivideFault");
}

struct TakenVector {
  uint8_t Number;
  void (*Handler)();
  FarPointer Previous;
};

static TakenVector Vectors[] = {
    {0x00, OnDivideError, {0, 0}},
    {0x23, OnSystemCtrlC, {0, 0}},
    {0x24, OnCriticalError, {0, 0}},
    {0x1B, OnCtrlBreak, {0, 0}},
};
static const int VectorCount = sizeof Vectors / sizeof Vectors[0];
static int VectorsTaken = 0;

static void TakeVector(TakenVector& v) {
  v.Previous = GetVector(v.Number);
  SetVector(v.Number, {Near(reinterpret_cast<const void*>(v.Handler)), CodeSegment()});
  VectorsTaken++;
}

void TakeSystemVectors() {
  for (int i = 0; i < VectorCount - 1; i++) TakeVector(Vectors[i]);
}

void TakeBreakVector() { TakeVector(Vectors[VectorCount - 1]); }

static void GiveVectorsBack() {
  while (VectorsTaken > 0) {
    VectorsTaken--;
    SetVector(Vectors[VectorsTaken].Number, Vectors[VectorsTaken].Previous);
  }
}

uint8_t FailureCodeFor(uint16_t error) {
  // 83: the call failed because the critical-error handler said so. The
  // note of the device error is used up here.
  if (CriticalErrorSeen || error == 83) {
    CriticalErrorSeen = 0;
    return static_cast<uint8_t>(DeviceError + (CriticalErrorNumber & 0x1F));
  }
  // DOSBox leaves AX unchanged when it refuses some opens; the extended
  // error then holds the system's code.
  if (error > 255) error = ExtendedError();
  if (error == 0 || error > 255) return 1;
  return static_cast<uint8_t>(error);
}

// A .COM program has one code segment, so the site's segment is 0.
FailureSite SiteOf(const void* codeAddress) { return {0, Near(codeAddress)}; }

extern "C" __attribute__((used)) void DivideFault(uint32_t offset) {
  FailRun(DivideError, {0, static_cast<uint16_t>(offset)});
}

extern "C" __attribute__((used)) void SystemCtrlC() {
  if (HoldDepth > 0) {
    CtrlCHeld = true;
    return;
  }
  EndRun(InterruptedStatus);
}

void HoldInterrupts() { HoldDepth++; }

void ReleaseInterrupts() {
  if (HoldDepth > 0) HoldDepth--;
  if (HoldDepth == 0 && CtrlCHeld) EndRun(InterruptedStatus);
}

// The heap lies between the end of the image and the stack; this much is
// kept free below the stack pointer.
static const uint16_t StackRoom = 2048;
static uint16_t HeapNext = 0;

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  if (HeapNext == 0) HeapNext = Near(__heap_start);
  const uint32_t end = static_cast<uint32_t>(HeapNext) + size;
  if (end + StackRoom > StackPointer()) FailRun(OutOfMemory, SiteOf(__builtin_return_address(0)));
  void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(HeapNext));
  HeapNext = static_cast<uint16_t>(end);
  return block;
}

void ReleaseBlock(void* block, uint16_t size) {
  if (Near(block) + size == HeapNext) {
    HeapNext = static_cast<uint16_t>(HeapNext - size);
  }
}

const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value) {
  return ScanBytes(from, static_cast<uint16_t>(to - from), value);
}

// DOS hands a program at most 126 characters of its command tail and
// cuts a longer one without a word, so a tail of 126 or more may have
// been cut anywhere, in the middle of the argument too.
const uint8_t LongestWholeTail = 125;

// The command tail lies in the program segment prefix, at the start of
// this program's segment: its length at 80h, its text from 81h, ended by
// a CR. It holds at most 127 characters, so every argument fits; a tail
// that may have been cut is no argument at all.
bool FirstArgument(char argument[256]) {
  if (PeekByte(CodeSegment(), 0x80) > LongestWholeTail) return false;
  return FirstWordOf(reinterpret_cast<const char*>(0x81), argument);
}

void LeaveWith(uint8_t status) {
  Dos(static_cast<uint16_t>(0x4C00 | status));
  for (;;) {
  }
}

// What DOS would act on once the program's handlers are given back is
// settled while they are still in place. The BIOS flag that Ctrl-Break
// sets, which a DOS kernel that reads it would take for a break at the
// program's end, is cleared first, so that none of the calls here meets
// it. Then every file the run left open is closed: a close that must
// write to a disk that refuses it fails through the program's
// critical-error handler, where DOS's own would ask the player. The
// vectors go back last.
void SettleRun() {
  ClearBits(BiosData, 0x71, 0x80);
  CloseOwnHandles();
  GiveVectorsBack();
}

// Writes "Runtime error CCC at SSSS:OOOO." and a line end to standard
// output, character by character. Every site's segment is 0 (SiteOf), and
// saying so here spares the code that would print it.
void WriteReport(uint8_t code, FailureSite site) {
  const ReportLine line = FormatReport(code, {0, site.Offset});
  for (const char* p = line.Text; *p != 0; p++) Dos(0x0600, 0, 0, static_cast<uint8_t>(*p));
}
