// File services through INT 21h: handles, one access mode (read and write)
// for every open.
#include "platform/dos/bios.h"
#include "platform/dos/dos_host.h"

static uint16_t Offset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

static void CopyName(char* to, const char* from) {
  int i = 0;
  for (; i < FileNameLimit && from[i] != 0; i++) to[i] = from[i];
  to[i] = 0;
}

// Runs an INT 21h file call and records its failure; true on success.
static bool FileCall(Registers& r) {
  if (!CallDos(r)) return true;
  SetFailure(FailureCodeForDos(r.ax));
  return false;
}

static bool CheckOpen(const ByteFile& file) {
  if (file.IsOpen) return true;
  SetFailure(103);
  return false;
}

bool FileExists(const char* name) {
  char search[FileNameLimit + 1];
  CopyName(search, name);
  uint8_t transferArea[128];
  Registers dta = {0x1A00, 0, 0, Offset(transferArea), 0, 0};
  CallDos(dta);
  Registers find = {0x4E00, 0, 63, Offset(search), 0, 0};
  const bool failed = CallDos(find);
  // A device error met by the search is an answer here, not a failure.
  SetFailure(0);
  return !failed;
}

void OpenExisting(ByteFile& file, const char* name) {
  CopyName(file.Name, name);
  file.RecordSize = 1;
  file.IsOpen = false;
  Registers r = {0x3D02, 0, 0, Offset(file.Name), 0, 0};
  if (!FileCall(r)) return;
  file.Handle = r.ax;
  file.IsOpen = true;
}

void SeekTo(ByteFile& file, int32_t position) {
  if (!CheckOpen(file)) return;
  const uint32_t at = static_cast<uint32_t>(position);
  Registers r = {0x4200, file.Handle, static_cast<uint16_t>(at >> 16),
                 static_cast<uint16_t>(at & 0xFFFF), 0, 0};
  FileCall(r);
}

uint8_t ReadFileByte(ByteFile& file) {
  if (!CheckOpen(file)) return 0;
  uint8_t b = 0;
  Registers r = {0x3F00, file.Handle, 1, Offset(&b), 0, 0};
  if (FileCall(r) && r.ax != 1) SetFailure(100);
  return b;
}

void WriteFileByte(ByteFile& file, uint8_t value) {
  if (!CheckOpen(file)) return;
  Registers r = {0x4000, file.Handle, 1, Offset(&value), 0, 0};
  if (FileCall(r) && r.ax != 1) SetFailure(101);
}

uint16_t ReadBlock(ByteFile& file, uint8_t* buffer, uint16_t count) {
  if (!CheckOpen(file) || count == 0) return 0;
  Registers r = {0x3F00, file.Handle, count, Offset(buffer), 0, 0};
  return FileCall(r) ? r.ax : 0;
}

// Function 42h with AL = method; the new position, or -1 after a failure.
static int32_t Seek(const ByteFile& file, uint8_t method, uint32_t distance) {
  Registers r = {static_cast<uint16_t>(0x4200 | method), file.Handle,
                 static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance & 0xFFFF), 0,
                 0};
  if (!FileCall(r)) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

int32_t FileLength(ByteFile& file) {
  if (!CheckOpen(file)) return 0;
  const int32_t here = Seek(file, 1, 0);
  if (here < 0) return 0;
  const int32_t size = Seek(file, 2, 0);
  if (size < 0) return 0;
  Seek(file, 0, static_cast<uint32_t>(here));
  return size;
}

void CloseFile(ByteFile& file) {
  if (!CheckOpen(file)) return;
  file.IsOpen = false;
  Registers r = {0x3E00, file.Handle, 0, 0, 0, 0};
  FileCall(r);
}
