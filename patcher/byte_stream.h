// Forward-only reader that delivers one file byte by byte out of a
// 2048-byte buffer.
#ifndef PATCHER_BYTE_STREAM_H
#define PATCHER_BYTE_STREAM_H

#include <stdint.h>

#include "platform/services.h"

const uint16_t StreamBufferSize = 2048;

struct ByteStream {
  char FileName[256];
  int32_t BufferPos;
  int16_t BufferFill;
  int32_t BytesLeft;
  bool EndFlag;
  ByteFile FileHandle;
  uint8_t* Buffer;
};

void OpenStream(ByteStream& stream, const char* name);
int32_t StreamSize(ByteStream& stream);
void CloseStream(ByteStream& stream);

// Refills the buffer; called by ReadByte only.
void RefillStream(ByteStream& stream);

inline bool AtEnd(const ByteStream& stream) { return stream.EndFlag; }

// Kept inline so that the scan's per-byte path stays in registers: a flag
// test, an index, two counter updates and two comparisons.
inline void ReadByte(ByteStream& stream, uint8_t& b) {
  if (stream.EndFlag) {
    b = 0;
    return;
  }
  b = stream.Buffer[stream.BufferPos];
  stream.BufferPos += 1;
  stream.BytesLeft -= 1;
  if (stream.BytesLeft > 0) {
    if (stream.BufferPos >= stream.BufferFill) RefillStream(stream);
  } else {
    stream.EndFlag = true;
  }
}

// The stream's reading state copied into a local that the compiler keeps
// in registers during a scan loop; the record itself is written only
// around the refill, the one call on the per-byte path. Next and Limit
// stand for Buffer + BufferPos and Buffer + BufferFill, and the cursor is
// at its end once Left is 0.
struct StreamCursor {
  ByteStream* Stream;
  const uint8_t* Next;
  const uint8_t* Limit;
  int32_t Left;
};

inline void LoadCursor(StreamCursor& c) {
  c.Next = c.Stream->Buffer + c.Stream->BufferPos;
  c.Limit = c.Stream->Buffer + c.Stream->BufferFill;
  c.Left = c.Stream->EndFlag ? 0 : c.Stream->BytesLeft;
}

inline StreamCursor CursorOf(ByteStream& stream) {
  StreamCursor c;
  c.Stream = &stream;
  LoadCursor(c);
  return c;
}

// Writes the cursor's state back into the record. A stream that ended
// early, its file shortened, keeps its own count of bytes left.
inline void StoreCursor(const StreamCursor& c) {
  c.Stream->BufferPos = static_cast<int32_t>(c.Next - c.Stream->Buffer);
  if (!c.Stream->EndFlag) c.Stream->BytesLeft = c.Left;
  if (c.Left <= 0) c.Stream->EndFlag = true;
}

inline bool AtEnd(const StreamCursor& c) { return c.Left <= 0; }

// Refills the buffer when bytes are left; taken by value so that the
// caller's cursor stays in registers.
StreamCursor RefillCursor(StreamCursor c);

// ReadByte through a cursor: the same steps on the local copy.
__attribute__((always_inline)) inline void ReadByte(StreamCursor& c, uint8_t& b) {
  if (c.Left <= 0) {
    b = 0;
    return;
  }
  b = *c.Next;
  c.Next++;
  c.Left--;
  // The buffer's end is tested first: it is rarely reached, so the test of
  // Left stays off the per-byte path.
  if (__builtin_expect(c.Next >= c.Limit, 0)) c = RefillCursor(c);
}

#endif
