// Forward-only reader that delivers one file byte by byte out of a
// buffer of StreamBufferSize bytes.
#ifndef PATCHER_BYTE_STREAM_H
#define PATCHER_BYTE_STREAM_H

#include <stdint.h>

#include "platform/services.h"

struct ByteStream {
  char FileName[TextLimit + 1];  // the name handed to OpenStream, FileHandle's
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

// Refills the buffer once it has been read to its end, unless the stream
// is at the end of the file; called by the cursor's ReadByte only.
void RefillStream(ByteStream& stream);

// The stream's reading state copied into a local that the compiler keeps
// in registers during a scan loop; the record itself is written only
// around the refill, the one call on the per-byte path. Next stands for
// Buffer + BufferPos; Limit is the buffer's end or, in the last block, the
// file's, so that one comparison per byte finds both. The cursor is at
// its end once Left is 0.
struct StreamCursor {
  ByteStream* Stream;
  const uint8_t* Next;
  const uint8_t* Limit;
  int32_t Left;
  int32_t Missing;  // bytes that never came, the file having been shortened
};

__attribute__((always_inline)) inline void LoadCursor(StreamCursor& c) {
  const ByteStream& s = *c.Stream;
  c.Next = s.Buffer + s.BufferPos;
  c.Left = s.EndFlag ? 0 : s.BytesLeft;
  c.Missing = s.EndFlag ? s.BytesLeft : 0;
  c.Limit = s.Buffer + s.BufferFill;
  if (c.Limit - c.Next > c.Left) c.Limit = c.Next + c.Left;
}

inline StreamCursor CursorOf(ByteStream& stream) {
  StreamCursor c;
  c.Stream = &stream;
  LoadCursor(c);
  return c;
}

// Writes the cursor's state back into the record. A stream that ended
// early, its file shortened, keeps its own count of bytes left.
__attribute__((always_inline)) inline void StoreCursor(const StreamCursor& c) {
  c.Stream->BufferPos = static_cast<int32_t>(c.Next - c.Stream->Buffer);
  if (!c.Stream->EndFlag) c.Stream->BytesLeft = c.Left;
  if (c.Left <= 0) c.Stream->EndFlag = true;
}

inline bool AtEnd(const StreamCursor& c) { return c.Left <= 0; }

// How many bytes of a file of size bytes the cursor has delivered.
inline int32_t BytesDelivered(const StreamCursor& c, int32_t size) { return size - c.Left - c.Missing; }

// The next byte through a cursor, 0 once the file has been delivered. At
// Limit the record is brought up to date and refilled, which reads nothing
// once the last byte has been delivered.
__attribute__((always_inline)) inline void ReadByte(StreamCursor& c, uint8_t& b) {
  if (c.Left <= 0) {
    b = 0;
    return;
  }
  b = *c.Next;
  c.Next++;
  c.Left--;
  if (c.Next >= c.Limit) {
    StoreCursor(c);
    RefillStream(*c.Stream);
    LoadCursor(c);
  }
}

#endif
