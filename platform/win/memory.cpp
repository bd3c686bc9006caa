// The heap and the search of memory on Windows: the process's heap, and
// SSE2.
#include <emmintrin.h>

#include "platform/win/internal.h"

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  if (block == nullptr) FailRun(OutOfMemory, PortSiteOf(__builtin_return_address(0)));
  return block;
}

void ReleaseBlock(void* block, uint16_t) { HeapFree(GetProcessHeap(), 0, block); }

// Sixteen bytes at a time with SSE2, which every x86-64 processor has.
const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  while (to - from >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
    from += 16;
  }
  while (from < to && *from != value) from++;
  return from;
}
