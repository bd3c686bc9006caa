// The DOS services' software interrupts, far memory access and interrupt
// vectors, as inline assembly; the interrupt handlers themselves, which
// must be whole functions of assembly, are in process.cpp.
#ifndef PLATFORM_DOS_BIOS_H
#define PLATFORM_DOS_BIOS_H

#include <stdint.h>

// The offset of an address in the program's one segment.
inline uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// INT 21h with AX, BX, CX and DX; AX and DX come back. True when the
// call set the carry flag (failed).
inline bool CallDos(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t& dx) {
  bool carry;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(ax), "+d"(dx)
               : "b"(bx), "c"(cx)
               : "memory", "cc");
  return carry;
}

// The same when AX and DX are not wanted back.
inline bool Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  return CallDos(ax, bx, cx, dx);
}

// INT 21h function 30h: the DOS version, major in AL, minor in AH. It
// loses BX and CX.
inline uint16_t DosVersion() {
  uint16_t ax = 0x3000;
  asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx", "memory", "cc");
  return ax;
}

// INT 21h with AX and a name at DS:DX, for the functions that take nothing
// else (3Dh, open; 4300h, ask the attributes): AX comes back, and CX, where
// function 4300h puts the attributes; true when the call failed.
inline bool CallDosOnName(uint16_t& ax, uint16_t& cx, uint16_t name) {
  bool carry;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(ax), "=c"(cx)
               : "d"(name)
               : "memory", "cc");
  return carry;
}

// INT 21h function 59h: the extended error code of the last failed call.
// It loses CX, DX, SI, DI, BP, DS and ES.
inline uint16_t ExtendedError() {
  uint16_t ax = 0x5900, bx = 0, cx, dx;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tpushw %%bp\n\tpushw %%si\n\tpushw %%di\n\t"
      "int $0x21\n\t"
      "popw %%di\n\tpopw %%si\n\tpopw %%bp\n\tpopw %%es\n\tpopw %%ds"
      : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx)
      :
      : "memory", "cc");
  return ax;
}

// INT 10h with AX, BX, CX and DX; all four come back. Some video BIOSes
// lose BP and DS in the scroll functions, so both are kept around the call.
inline void CallVideo(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
  asm volatile("pushw %%bp\n\tpushw %%ds\n\tint $0x10\n\tpopw %%ds\n\tpopw %%bp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "memory", "cc", "si", "di");
}

inline void Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  CallVideo(ax, bx, cx, dx);
}

// INT 16h function 00h: waits for a key; the key word comes back.
inline uint16_t ReadKeyWord() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  return ax;
}

// INT 16h function 01h: whether a key is waiting.
inline bool KeyIsWaiting() {
  bool none;
  uint16_t ax = 0x0100;
  asm volatile("int $0x16" : "=@ccz"(none), "+a"(ax) : : "memory", "cc");
  return !none;
}

// INT 16h function 05h: stores a key word in the keyboard queue.
inline void StoreKeyWord(uint16_t word) {
  uint16_t ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(word) : "memory", "cc");
}

// REPNE SCASB: the first of count bytes from `from` that equals value,
// or from + count. ES is the program's segment, and the direction flag
// stays clear from start-up on.
inline const uint8_t* ScanBytes(const uint8_t* from, uint16_t count, uint8_t value) {
  if (count == 0) return from;
  uint16_t di = Near(from), cx = count;
  bool found;
  asm volatile("repne scasb" : "+D"(di), "+c"(cx), "=@ccz"(found) : "a"(value) : "memory");
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(found ? di - 1 : di));
}

// The segment of the BIOS data area.
const uint16_t BiosData = 0x40;

// Reads and writes memory outside the program's segment through FS.
inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=a"(value) : "c"(segment), "b"(offset));
  return value;
}

// Clears bits of a byte at a fixed place outside the program's segment.
inline void ClearBits(uint16_t segment, uint16_t offset, uint8_t bits) {
  asm volatile("movw %0, %%ax\n\tmovw %%ax, %%fs\n\tandb %2, %%fs:%c1"
               :
               : "i"(segment), "i"(offset), "i"(static_cast<uint8_t>(~bits))
               : "ax", "memory", "cc");
}

// INT 21h function 3Eh on every handle from 5 to 19 that the program
// segment prefix's table (at 18h, in the program's segment) holds open:
// what DOS does with a program's handles at its end, above the five
// standard ones that the program shares with its parent.
inline void CloseOwnHandles() {
  asm volatile(
      "movw $5, %%bx\n"
      "1:\n\t"
      "cmpb $0xFF, 0x18(%%bx)\n\t"
      "je 2f\n\t"
      "movb $0x3E, %%ah\n\t"
      "int $0x21\n"
      "2:\n\t"
      "incw %%bx\n\t"
      "cmpw $20, %%bx\n\t"
      "jb 1b"
      :
      :
      : "ax", "bx", "memory", "cc");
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
