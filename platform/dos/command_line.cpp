// The command line under DOS: the command tail in the program segment
// prefix.
#include "platform/dos/bios.h"
#include "platform/dos/internal.h"

// DOS hands a program at most 126 characters of its command tail and
// cuts a longer one without a word, so a tail of 126 or more may have
// been cut anywhere, in the middle of the argument too.
const uint8_t LongestWholeTail = 125;

// The command tail lies in the program segment prefix, at the start of
// this program's segment: its length at 80h, its text from 81h, ended by
// a CR. It holds at most 127 characters, so every argument fits; a tail
// that may have been cut is no argument at all.
bool FirstArgument(char argument[TextLimit + 1]) {
  if (PeekByte(CodeSegment(), 0x80) > LongestWholeTail) return false;
  return FirstWordOf(reinterpret_cast<const char*>(0x81), argument);
}
