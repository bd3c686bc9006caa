// The failure state and the small rules that every platform's services
// share.
#include "platform/shared.h"

static uint8_t PendingFailure = NoFailure;

void SetFailure(uint8_t code) { PendingFailure = code; }

uint8_t TakeFailure() {
  const uint8_t code = PendingFailure;
  PendingFailure = NoFailure;
  return code;
}

// The report names the place just after the call that found the failure.
__attribute__((noinline)) void FailureCheck() {
  if (PendingFailure != NoFailure) FailRun(PendingFailure, SiteOf(__builtin_return_address(0)));
}

void WriteText(const char* text) { WriteCharacters(text, false); }

void WriteLine(const char* text) { WriteCharacters(text, true); }

bool CheckOpen(const ByteFile& file) {
  if (file.IsOpen) return true;
  SetFailure(FileNotOpen);
  return false;
}

void CopyName(char* to, const char* from) {
  int i = 0;
  for (; i < FileNameLimit && from[i] != 0; i++) to[i] = from[i];
  to[i] = 0;
}

bool FirstWordOf(const char* text, char word[256]) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && *p <= 32) p++;
  int n = 0;
  for (; *p > 32; p++) {
    if (n == 255) {
      word[n] = 0;
      return false;
    }
    word[n++] = static_cast<char>(*p);
  }
  word[n] = 0;
  return true;
}
