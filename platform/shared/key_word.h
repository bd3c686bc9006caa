// How a PC key word (scan code high, character code low) becomes the
// result of ReadKeyNoEcho, the same on every platform.
#ifndef PLATFORM_SHARED_KEY_WORD_H
#define PLATFORM_SHARED_KEY_WORD_H

#include <stdint.h>

// An extended key (character code 0) gives 0 now and its scan code on the
// next read; the empty key word of Ctrl-Break gives 3.
inline uint8_t KeyResult(uint16_t keyWord, uint8_t& pendingScanCode) {
  if (keyWord == 0) return 3;
  const uint8_t character = static_cast<uint8_t>(keyWord & 0xFF);
  if (character == 0) pendingScanCode = static_cast<uint8_t>(keyWord >> 8);
  return character;
}

// A scan code left by the previous read, if any, is the result.
inline bool TakePendingScanCode(uint8_t& pendingScanCode, uint8_t& result) {
  if (pendingScanCode == 0) return false;
  result = pendingScanCode;
  pendingScanCode = 0;
  return true;
}

#endif
