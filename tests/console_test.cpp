// The terminal console's character rules, read back as the bytes it sends.
#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "tests/support.h"

// Sends text to the terminal console and compares the captured bytes. Codes shown as a glyph must
// come out as its UTF-8 form: code 01h becomes E2 98 BA.
TEST(TerminalConsole, CharacterRules) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Sent;
  } cases[] = {
      {"bell rings and moves nothing", "a\ab", "a\ab"},
      {"backspace in column 1 stays put", "\b\bx\by", "x\by"},
      {"bare line feed, carriage return", "ab\ncd\r", "ab\ncd\r"},
      {"control codes show their glyph", std::string("\x01\x03\x1b\x7f", 4),
       "\xe2\x98\xba\xe2\x99\xa5\xe2\x86\x90\xe2\x8c\x82"},
      {"high codes show their glyph", "\x80\xb0\xdb\xe1\xff", "\xc3\x87\xe2\x96\x91\xe2\x96\x88\xc3\x9f\xc2\xa0"},
      {"tab is a glyph, not a jump", "\t", "\xe2\x97\x8b"},
      // The 80th character moves the cursor to the next row at once.
      {"last column wraps at once", std::string(80, 'x'), std::string(80, 'x') + "\r\n"},
      {"a line end after a full row", std::string(80, 'y') + "\r\n", std::string(80, 'y') + "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    CapturedConsole console;
    // The text passes as a C string and ends at its first NUL, so code 0 is tested through
    // WriteChar instead.
    WriteText(c.Text.c_str());
    EXPECT_EQ(console.Take(), c.Sent) << c.Name;
  }
}

TEST(TerminalConsole, LineEndsAndTheProgressDot) {
  CapturedConsole console;
  WriteLine("Checking Files");
  WriteLine("");
  WriteChar('.');
  WriteChar('\0');
  // The NUL after the dot is expected as a blank, and the empty line as a bare CR LF.
  EXPECT_EQ(console.Take(), "Checking Files\r\n\r\n. ");
}
