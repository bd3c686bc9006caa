// How a PC key word (scan code high, character code low) becomes the
// result of ReadKeyNoEcho, the same on every platform.
#ifndef PLATFORM_SHARED_KEY_WORD_H
#define PLATFORM_SHARED_KEY_WORD_H

#include <stdint.h>

// The PC keyboard's scan codes of the extended keys that the consoles
// read, and of the keys they give with a character. F1 to F10 follow one
// another.
namespace ScanCode {
const uint8_t Escape = 0x01, Backspace = 0x0E, BackTab = 0x0F, CtrlC = 0x2E;
const uint8_t F1 = 0x3B, F10 = 0x44, F11 = 0x85, F12 = 0x86;
const uint8_t Home = 0x47, Up = 0x48, PageUp = 0x49, Left = 0x4B, Right = 0x4D;
const uint8_t End = 0x4F, Down = 0x50, PageDown = 0x51, Insert = 0x52, Delete = 0x53;
}  // namespace ScanCode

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
