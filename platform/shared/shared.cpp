// The steps of the services that are the same on every platform, on the
// primitives each platform gives (shared.h).
#include "platform/shared/shared.h"

#include "platform/shared/key_word.h"

static uint8_t PendingFailure = NoFailure;

void SetFailure(uint8_t code) { PendingFailure = code; }

uint8_t TakeFailure() {
  const uint8_t code = PendingFailure;
  PendingFailure = NoFailure;
  return code;
}

// The report names the place just after the call that found the failure.
__attribute__((noinline)) void FailureCheck() {
  if (PendingFailure != NoFailure) FailRun(PendingFailure, PortSiteOf(__builtin_return_address(0)));
}

void WriteText(const char* text) { WriteCharacters(text, false); }

void WriteLine(const char* text) { WriteCharacters(text, true); }

bool CheckOpen(const ByteFile& file) {
  if (file.IsOpen) return true;
  SetFailure(FileNotOpen);
  return false;
}

uint16_t WriteRequest(ByteFile& file, const void* buffer, uint16_t count) {
  uint16_t moved = 0;
  if (!CheckOpen(file) || !PortRawWrite(file, buffer, count, moved)) return 0;
  if (moved < count) SetFailure(DiskFull);
  return moved;
}

void CopyName(char* to, const char* from) {
  int i = 0;
  for (; i < FileNameLimit && from[i] != 0; i++) to[i] = from[i];
  to[i] = 0;
}

bool SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) a++, b++;
  return *a == *b;
}

bool FirstWordOf(const char* text, char word[TextLimit + 1]) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && *p <= 32) p++;
  int n = 0;
  for (; *p > 32; p++) {
    if (n == TextLimit) {
      word[n] = 0;
      return false;
    }
    word[n++] = static_cast<char>(*p);
  }
  word[n] = 0;
  return true;
}

// The console's output rules, on the steps each platform gives.
uint16_t ConsoleColumn = 0;
uint16_t ConsoleColumns = 80;

static void PutCharacter(uint8_t code) {
  switch (code) {
    case 7:
      PortPutMove(RingBell);
      return;
    case 8:
      if (ConsoleColumn > 0) {
        PortPutMove(StepBack);
        ConsoleColumn--;
      }
      return;
    case 10:
      PortPutMove(LineFeed);
      return;
    case 13:
      PortPutMove(CarriageReturn);
      ConsoleColumn = 0;
      return;
  }
  PortPutGlyph(code);
  if (++ConsoleColumn >= ConsoleColumns) {
    ConsoleColumn = 0;
    PortPutMove(NextRowStart);
  }
}

void WriteCharacters(const char* text, bool lineEnd) {
  for (const char* p = text; *p != 0; p++) PutCharacter(static_cast<uint8_t>(*p));
  if (lineEnd) {
    PutCharacter(13);
    PutCharacter(10);
  }
  PortSendConsoleOutput();
  HandleBreak();
}

void WriteChar(char c) {
  PutCharacter(static_cast<uint8_t>(c));
  PortSendConsoleOutput();
  HandleBreak();
}

// The keyboard, on the steps each platform gives.
uint8_t PendingScanCode = 0;

void HandleBreak() {
  if (!PortTakeBreakRequest()) return;
  PortDropTypedKeys();
  WriteCharacters("^C\r\n", false);
  EndRun(InterruptedStatus);
}

uint8_t ReadKeyNoEcho() {
  uint8_t result;
  if (!TakePendingScanCode(PendingScanCode, result)) result = KeyResult(PortNextKeyWord(), PendingScanCode);
  HandleBreak();
  return result;
}

// The start and the end of a run.
void RequireConsole(bool consoleStarted) {
  if (consoleStarted) return;
  PortExplainNoConsole();
  SetFailure(NoConsole);
  FailureCheck();
}

void EndRun(uint8_t status) {
  HoldInterrupts();
  PortSettleRun();
  PortLeaveWith(status);
}

void FailRun(uint8_t code, FailureSite site) {
  HoldInterrupts();
  PortSettleRun();
  PortWriteReport(code, site);
  PortLeaveWith(code);
}
