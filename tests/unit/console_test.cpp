// The terminal console's character rules, read back as the bytes it sends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/shared/key_word.h"
#include "platform/services.h"
#include "tests/support.h"
#include "tests/unit/captured_console.h"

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
  EXPECT_EQ(console.Take(), "Checking Files\r\n\r\n. ");
}

// An extended key gives 0 and then, on the next read and without waiting,
// its scan code; the empty key word of Ctrl-Break gives 3.
TEST(KeyWords, ExtendedKeyGivesZeroThenItsScanCode) {
  uint8_t pending = 0;
  uint8_t result = 0;
  EXPECT_FALSE(TakePendingScanCode(pending, result));
  EXPECT_EQ(KeyResult(0x3B00, pending), 0);  // F1
  EXPECT_TRUE(TakePendingScanCode(pending, result));
  EXPECT_EQ(result, 0x3B);
  EXPECT_FALSE(TakePendingScanCode(pending, result));
  EXPECT_EQ(KeyResult(0x1579, pending), 'y');
  EXPECT_EQ(KeyResult(0x2E03, pending), 3);  // Ctrl-C typed as a key
  EXPECT_EQ(KeyResult(0x0000, pending), 3);  // Ctrl-Break's empty key word
  EXPECT_EQ(pending, 0);
}

// The same through the terminal console: the scan code comes from what
// the first read already took.
TEST(TerminalConsole, ExtendedKeyReadsAsZeroThenItsScanCode) {
  struct Case {
    const char* Typed;
    uint8_t Second;
  } cases[] = {{"\x1b[A", 0x48}, {"\x1bOP", 0x3B}, {"\x1b[6~", 0x51}, {"\x1b[1;5C", 0x4D}};
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    AttachConsole(fds[0]);
    ASSERT_EQ(write(fds[1], c.Typed, strlen(c.Typed)), static_cast<ssize_t>(strlen(c.Typed)));
    EXPECT_EQ(ReadKeyNoEcho(), 0) << c.Typed + 1;
    // Nothing more is typed: a second read that waited would never return.
    shutdown(fds[1], SHUT_WR);
    EXPECT_EQ(ReadKeyNoEcho(), c.Second) << c.Typed + 1;
    close(fds[0]);
    close(fds[1]);
  }
}
