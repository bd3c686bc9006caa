// The failure report line, the same on every platform.
#ifndef PLATFORM_SHARED_REPORT_H
#define PLATFORM_SHARED_REPORT_H

#include <stdint.h>

#include "platform/services.h"

// "Runtime error CCC at SSSS:OOOO." with CR LF, NUL-terminated.
struct ReportLine {
  char Text[34];
};

inline void PutHexDigits(char* at, uint16_t value) {
  static const char Digits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; i--, value >>= 4) at[i] = Digits[value & 0xF];
}

inline ReportLine FormatReport(uint8_t code, FailureSite site) {
  ReportLine line = {"Runtime error 000 at 0000:0000.\r\n"};
  line.Text[14] = static_cast<char>('0' + code / 100);
  line.Text[15] = static_cast<char>('0' + code / 10 % 10);
  line.Text[16] = static_cast<char>('0' + code % 10);
  PutHexDigits(line.Text + 21, site.Segment);
  PutHexDigits(line.Text + 26, site.Offset);
  return line;
}

#endif
