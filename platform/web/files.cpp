// File services in the web page: the game's folder that the player picked
// (or the one file, in a browser that cannot pick a folder), every file
// read into the page's memory when it is opened and written back to the
// disk, whole and at once, when it is flushed.
#include "platform/web/internal.h"

bool FileExists(const char* name) {
  char search[FileNameLimit + 1];
  CopyName(search, name);
  return PageExists(search) > 0;
}

void OpenExisting(ByteFile& file, const char* name) {
  CopyName(file.Name, name);
  const int32_t handle = PageOpen(file.Name);
  if (!Answered(handle)) return;
  file.Handle = static_cast<uint16_t>(handle);
  file.IsOpen = true;
  PageIdentity(handle, file.Identity.Words);
}

void SeekTo(ByteFile& file, int32_t position) {
  if (CheckOpen(file)) Answered(PageSeek(file.Handle, position));
}

// The count a read or write of the page's moved, or the failure it gave.
static bool Moved(int32_t result, uint16_t& moved) {
  if (!Answered(result)) return false;
  moved = static_cast<uint16_t>(result);
  return true;
}

bool PortRawRead(ByteFile& file, void* buffer, uint16_t count, uint16_t& moved) {
  return Moved(PageRead(file.Handle, buffer, count), moved);
}

bool PortRawWrite(ByteFile& file, const void* buffer, uint16_t count, uint16_t& moved) {
  return Moved(PageWrite(file.Handle, buffer, count), moved);
}

// The page's copy is in memory: a read brings every byte asked for up to
// the end of the file.
uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count) { return ReadRequest(file, buffer, count); }

uint16_t WriteBlock(ByteFile& file, const uint8_t* buffer, uint16_t count) {
  return WriteRequest(file, buffer, count);
}

bool NameLeadsTo(const char* name, const ByteFile& file) {
  char path[FileNameLimit + 1];
  CopyName(path, name);
  return PageLeadsTo(path, file.Handle) > 0;
}

void FlushFile(ByteFile& file) {
  if (CheckOpen(file)) Answered(PageFlush(file.Handle));
}

// One page runs one program at a time. The file is replaced whole when it
// is flushed, and a writer that holds it then makes the flush fail (33).
void LockFile(ByteFile& file) { CheckOpen(file); }

int32_t FileLength(ByteFile& file) {
  if (!CheckOpen(file)) return 0;
  return PageLength(file.Handle);
}

void CloseFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  file.IsOpen = false;
  Answered(PageClose(file.Handle));
}
