/*
 * Reads the argument in one pass from left to right: blanks, sign, "$", digits, end of text, then
 * the range check.
 */
#include "app/dead_zone.h"

// Any magnitude above this is out of range; clamping keeps long digit runs
// from overflowing.
static const int32_t MagnitudeCap = 1000;

// Gives -1 for a character that is no digit in this base, the closing 0 included, which ends the
// digit loop.
static int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ConvertDeadZone(const char* text, int16_t& value) {
  const char* p = text;
  while (*p == ' ') p++;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    p++;
  }
  int base = 10;
  if (*p == '$') {
    base = 16;
    p++;
  }
  // Refuses an empty text, a lone sign or a lone "$".
  if (DigitValue(*p, base) < 0) return false;
  int32_t magnitude = 0;
  for (; DigitValue(*p, base) >= 0; p++) {
    // "$1F" gives 1, then 1 * 16 + 15 = 31.
    magnitude = magnitude * base + DigitValue(*p, base);
    if (magnitude > MagnitudeCap) magnitude = MagnitudeCap;
  }
  if (*p != 0) return false;
  const int32_t number = negative ? -magnitude : magnitude;
  // "-0" passes as 0, while "-5" fails.
  if (number < 0 || number > MaxDeadZone) return false;
  value = static_cast<int16_t>(number);
  return true;
}
