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

#endif
