// Small services shared by the DOS test helpers.
#ifndef TESTS_DOS_HELPER_H
#define TESTS_DOS_HELPER_H

#include <stdint.h>

#include "platform/dos/bios.h"

// The command tail, NUL-terminated.
inline void CommandTail(char* tail) {
  const uint16_t psp = CodeSegment();
  const uint8_t length = PeekByte(psp, 0x80);
  for (int i = 0; i < length; i++) tail[i] = static_cast<char>(PeekByte(psp, static_cast<uint16_t>(0x81 + i)));
  tail[length] = 0;
}

// The command tail's words (blank-separated), read one at a time into
// Word by NextWord.
struct Words {
  char Tail[130];
  const char* At;
  char Word[130];
};

inline void ReadWords(Words& words) {
  CommandTail(words.Tail);
  words.At = words.Tail;
}

// Reads the next word into words.Word; false at the end.
inline bool NextWord(Words& words) {
  const char*& p = words.At;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == 0 || *p == '\r') return false;
  int n = 0;
  while (*p != 0 && *p != ' ' && *p != '\t' && *p != '\r') words.Word[n++] = *p++;
  words.Word[n] = 0;
  return true;
}

inline uint16_t HexValue(const char* text) {
  uint16_t value = 0;
  for (; *text != 0; text++) {
    const char c = *text;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return value;
}

inline uint16_t DecimalValue(const char* text) {
  uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) value = static_cast<uint16_t>(value * 10 + (*text - '0'));
  return value;
}

[[noreturn]] inline void Exit(uint8_t status);

// The first word of the command tail, most often a file name, in
// words.Word; ends the helper with status 2 when there is none.
inline const char* FirstArgument(Words& words) {
  ReadWords(words);
  if (!NextWord(words)) Exit(2);
  return words.Word;
}

[[noreturn]] inline void Exit(uint8_t status) {
  Dos(static_cast<uint16_t>(0x4C00 | status));
  for (;;) {
  }
}

// Appends bytes to the named file, creating it when it is missing.
inline void AppendToFile(const char* name, const void* bytes, uint16_t count) {
  uint16_t handle = 0x3D02, dx = Near(name);
  if (CallDos(handle, 0, 0, dx)) {
    handle = 0x3C00;
    dx = Near(name);
    if (CallDos(handle, 0, 0, dx)) Exit(1);
  }
  Dos(0x4202, handle);
  Dos(0x4000, handle, count, Near(bytes));
  Dos(0x3E00, handle);
}

// Points interrupt vector number at handler, a routine of this program,
// and keeps where it pointed before in previous, to which the handler
// passes on what it does not take.
inline void HookVector(uint8_t number, void (*handler)(), FarPointer& previous) {
  previous = GetVector(number);
  SetVector(number, {Near(reinterpret_cast<void*>(handler)), CodeSegment()});
}

// Ends the program and keeps its whole image resident.
extern "C" uint8_t __heap_start[];
[[noreturn]] inline void StayResident() {
  const uint16_t paragraphs = static_cast<uint16_t>((Near(__heap_start) + 256 + 15) / 16);
  Dos(0x3100, 0, 0, paragraphs);
  for (;;) {
  }
}

#endif
