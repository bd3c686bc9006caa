// The memory functions that GCC may call on its own, for the platforms
// that link no C library (DOS, Windows).
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  char* d = static_cast<char*>(to);
  const char* s = static_cast<const char*>(from);
  while (count-- > 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  char* d = static_cast<char*>(to);
  const char* s = static_cast<const char*>(from);
  if (d < s) {
    while (count-- > 0) *d++ = *s++;
  } else {
    while (count-- > 0) d[count] = s[count];
  }
  return to;
}

void* memset(void* to, int value, size_t count) {
  char* d = static_cast<char*>(to);
  while (count-- > 0) *d++ = static_cast<char>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (; count > 0; count--, x++, y++) {
    if (*x != *y) return *x - *y;
  }
  return 0;
}
}
