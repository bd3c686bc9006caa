// The heap and the search of memory on POSIX: the C library's.
#include <stdlib.h>
#include <string.h>

#include "platform/posix/internal.h"

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  void* block = malloc(size);
  if (block == nullptr) FailRun(OutOfMemory, PortSiteOf(__builtin_return_address(0)));
  return block;
}

void ReleaseBlock(void* block, uint16_t) { free(block); }

const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value) {
  const void* found = memchr(from, value, static_cast<size_t>(to - from));
  return found != nullptr ? static_cast<const uint8_t*>(found) : to;
}
