// The process under DOS: the interrupt handlers and the vectors they take,
// the place of a check, the hold on the system's Ctrl-C, and the end of a
// run.
#include "platform/dos/bios.h"
#include "platform/dos/internal.h"
#include "platform/shared/report.h"

extern "C" {
__attribute__((used)) volatile uint8_t BreakRequested;
// Written by the critical-error handler: the device error number, and
// whether one came since the last file call.
__attribute__((used)) volatile uint16_t CriticalErrorNumber;
__attribute__((used)) volatile uint8_t CriticalErrorSeen;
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

// A .COM program has one code segment, so the site's segment is 0.
FailureSite PortSiteOf(const void* codeAddress) { return {0, Near(codeAddress)}; }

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

void PortLeaveWith(uint8_t status) {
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
void PortSettleRun() {
  ClearBits(BiosData, 0x71, 0x80);
  CloseOwnHandles();
  GiveVectorsBack();
}

// Writes "Runtime error CCC at SSSS:OOOO." and a line end to standard
// output, character by character. Every site's segment is 0 (PortSiteOf), and
// saying so here spares the code that would print it.
void PortWriteReport(uint8_t code, FailureSite site) {
  const ReportLine line = FormatReport(code, {0, site.Offset});
  for (const char* p = line.Text; *p != 0; p++) Dos(0x0600, 0, 0, static_cast<uint8_t>(*p));
}
