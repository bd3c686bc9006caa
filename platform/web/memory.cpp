// The heap and the search of memory in the web page: one block, the size
// of the only one a run takes, and WebAssembly's 16-byte vectors.
#include <wasm_simd128.h>

#include "platform/web/internal.h"

alignas(16) static uint8_t Block[StreamBufferSize];
static bool BlockTaken = false;

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  if (BlockTaken || size > sizeof Block) FailRun(OutOfMemory, PortSiteOf(__builtin_return_address(0)));
  BlockTaken = true;
  return Block;
}

void ReleaseBlock(void* block, uint16_t) {
  if (block == Block) BlockTaken = false;
}

const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value) {
  const v128_t wanted = wasm_i8x16_splat(static_cast<int8_t>(value));
  while (to - from >= 16) {
    const uint32_t hits = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(from), wanted));
    if (hits != 0) return from + __builtin_ctz(hits);
    from += 16;
  }
  while (from < to && *from != value) from++;
  return from;
}
