// The process in the web page: the place of a check, and the end of a
// run, which the page carries out.
#include "platform/shared/report.h"
#include "platform/web/internal.h"

// The page gives a check's place as the byte of the module's code that
// follows the call which found the failure, split into a 64 KiB segment
// and an offset.
FailureSite PortSiteOf(const void* codeAddress) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(codeAddress);
  return {static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset & 0xFFFF)};
}

// There is nothing to hold: no signal or interrupt comes into the page's
// run. The one thing outside the program's flow that ends it, the tab
// closed, cannot part-write a file, which the page replaces on the disk
// whole or not at all.
void HoldInterrupts() {}
void ReleaseInterrupts() {}

void PortSettleRun() {}

void PortWriteReport(uint8_t code, FailureSite site) { PageReport(FormatReport(code, site).Text); }

void PortLeaveWith(uint8_t status) {
  PageExit(status);
  __builtin_trap();
}
