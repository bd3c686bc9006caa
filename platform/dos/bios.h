// The only inline assembly of the DOS services: software interrupts,
// far memory access and interrupt vectors.
#ifndef PLATFORM_DOS_BIOS_H
#define PLATFORM_DOS_BIOS_H

#include <stdint.h>

struct Registers {
  uint16_t ax, bx, cx, dx, si, di;
};

// INT 21h; true when the call set the carry flag (failed).
inline bool CallDos(Registers& r) {
  bool carry;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di)
               :
               : "memory", "cc");
  return carry;
}

// INT 10h. Some video BIOSes lose BP and DS in the scroll functions, so
// both are kept around the call.
inline void CallVideo(Registers& r) {
  asm volatile("pushw %%bp\n\tpushw %%ds\n\tint $0x10\n\tpopw %%ds\n\tpopw %%bp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               :
               : "memory", "cc");
}

// INT 16h; true when the zero flag came back set (function 01h: no key).
inline bool CallKeyboard(Registers& r) {
  bool zero;
  asm volatile("int $0x16"
               : "=@ccz"(zero), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
               :
               : "memory", "cc");
  return zero;
}

// Reads and writes memory outside the program's segment through FS.
inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=a"(value) : "c"(segment), "b"(offset));
  return value;
}

inline void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%%bx)"
               :
               : "c"(segment), "b"(offset), "a"(value)
               : "memory");
}

inline uint16_t StackPointer() {
  uint16_t sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  return sp;
}

// A handler address as the vector table holds it.
struct FarPointer {
  uint16_t Offset;
  uint16_t Segment;
};

inline uint16_t CodeSegment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// INT 21h function 35h returns the vector in ES:BX; ES is given back.
inline FarPointer GetVector(uint8_t vector) {
  FarPointer handler;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
               : "=b"(handler.Offset), "=c"(handler.Segment)
               : "a"(static_cast<uint16_t>(0x3500 | vector))
               : "memory", "cc");
  return handler;
}

// INT 21h function 25h takes the vector in DS:DX; DS is given back.
inline void SetVector(uint8_t vector, FarPointer handler) {
  asm volatile("pushw %%ds\n\tmovw %2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | vector)), "d"(handler.Offset),
                 "c"(handler.Segment)
               : "memory", "cc");
}

#endif
