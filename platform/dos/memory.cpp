// The heap and the search of memory under DOS: the space between the
// program's image and its stack, and REPNE SCASB.
#include "platform/dos/bios.h"
#include "platform/dos/internal.h"

extern "C" uint8_t __heap_start[];

// The heap lies between the end of the image and the stack; this much is
// kept free below the stack pointer.
static const uint16_t StackRoom = 2048;
static uint16_t HeapNext = 0;

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  // The linker script checks that the image, the stream's buffer and the
  // stack fit in the program's one segment; it learns the buffer's size
  // from this symbol.
  asm(".globl StreamBufferBytes\n\t.set StreamBufferBytes, %c0" : : "i"(StreamBufferSize));
  if (HeapNext == 0) HeapNext = Near(__heap_start);
  const uint32_t end = static_cast<uint32_t>(HeapNext) + size;
  if (end + StackRoom > StackPointer()) FailRun(OutOfMemory, PortSiteOf(__builtin_return_address(0)));
  void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(HeapNext));
  HeapNext = static_cast<uint16_t>(end);
  return block;
}

void ReleaseBlock(void* block, uint16_t size) {
  if (Near(block) + size == HeapNext) {
    HeapNext = static_cast<uint16_t>(HeapNext - size);
  }
}

const uint8_t* FindByte(const uint8_t* from, const uint8_t* to, uint8_t value) {
  return ScanBytes(from, static_cast<uint16_t>(to - from), value);
}
