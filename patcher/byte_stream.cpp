#include "patcher/byte_stream.h"

// Copies a text, at most the TextLimit characters a text holds. The file
// services' CopyName is the same loop for a name cut to FileNameLimit; it
// lies beyond services.h, which is all of the platforms the program
// logic sees.
static void CopyText(char* to, const char* from) {
  int i = 0;
  for (; i < TextLimit && from[i] != 0; i++) to[i] = from[i];
  to[i] = 0;
}

void OpenStream(ByteStream& stream, const char* name) {
  stream.Buffer = static_cast<uint8_t*>(AllocateBlock(StreamBufferSize));
  CopyText(stream.FileName, name);
  stream.FileHandle.IsOpen = false;
  OpenExisting(stream.FileHandle, stream.FileName);
  FailureCheck();
  stream.BytesLeft = FileLength(stream.FileHandle);
  FailureCheck();
  stream.BufferPos = 0;
  stream.BufferFill = 0;
  // A file too large for a 32-bit size is delivered as empty: no game
  // executable comes close to that size.
  if (stream.BytesLeft <= 0) {
    stream.EndFlag = true;
    return;
  }
  stream.BufferFill = static_cast<int16_t>(
      ReadBlock(stream.FileHandle, stream.Buffer, StreamBufferSize));
  FailureCheck();
  // A file emptied between the size check and the first read has no byte
  // to deliver.
  stream.EndFlag = stream.BufferFill == 0;
}

void RefillStream(ByteStream& stream) {
  if (stream.EndFlag || stream.BytesLeft <= 0) return;
  stream.BufferFill = static_cast<int16_t>(
      ReadBlock(stream.FileHandle, stream.Buffer, StreamBufferSize));
  FailureCheck();
  stream.BufferPos = 0;
  // The file was shortened while it was read: end the pass here rather
  // than deliver bytes the buffer does not hold.
  if (stream.BufferFill == 0) stream.EndFlag = true;
}

int32_t StreamSize(ByteStream& stream) {
  int32_t size = FileLength(stream.FileHandle);
  FailureCheck();
  return size;
}

void CloseStream(ByteStream& stream) {
  CloseFile(stream.FileHandle);
  FailureCheck();
  ReleaseBlock(stream.Buffer, StreamBufferSize);
  stream.Buffer = nullptr;
}
