/*
 * Checks the one-line text FormatReport makes of a failure: code 5 is padded to 005, and each half
 * of the site to four hexadecimal digits, 0x0009 to 0009.
 */
#include <gtest/gtest.h>

#include "platform/shared/report.h"

TEST(FailureReport, CodeInThreeDigitsAndTheSiteInUpperCaseHex) {
  struct Case {
    uint8_t Code;
    FailureSite Site;
    const char* Line;
  } cases[] = {
      {5, {0x0000, 0x1A2B}, "Runtime error 005 at 0000:1A2B.\r\n"},
      {100, {0x0001, 0x00F0}, "Runtime error 100 at 0001:00F0.\r\n"},
      {255, {0xFFFF, 0xFFFF}, "Runtime error 255 at FFFF:FFFF.\r\n"},
      {33, {0xC0DE, 0x0009}, "Runtime error 033 at C0DE:0009.\r\n"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatReport(c.Code, c.Site).Text, c.Line);
}
