#include "patcher/locator.h"

#include "patcher/byte_stream.h"
#include "platform/services.h"

int32_t MatchTable[MatchTableSlots];
uint16_t MatchCount;
int32_t BytesConsumed;
int32_t ScannedSize;

static void RecordMatch(int32_t offset) {
  if (MatchCount < MatchTableSlots) MatchTable[MatchCount] = offset;
  MatchCount += 1;
}

bool LocateRoutines(const char* fileName) {
  ByteStream stream;
  OpenStream(stream, fileName);
  MatchCount = 0;
  BytesConsumed = 0;
  int32_t dotCounter = 0;
  ScannedSize = StreamSize(stream);
  const int32_t dotInterval = ScannedSize / 40;
  WriteText("  Locating Stick Routines.");
  FailureCheck();

  // The counters live in locals during the pass so that the compiler can
  // keep them in registers; the module values are set once at the end.
  int32_t consumed = 0;
  uint8_t b = 0;
  while (!AtEnd(stream)) {
    ReadByte(stream, b);
    consumed += 1;
    dotCounter += 1;
    if (dotCounter > dotInterval) {
      WriteChar('.');
      FailureCheck();
      dotCounter = 0;
    }
    if (b != PortSignature[0]) continue;
    ReadByte(stream, b);
    consumed += 1;
    if (b != PortSignature[1]) continue;
    ReadByte(stream, b);
    consumed += 1;
    if (b == PortSignature[2]) RecordMatch(consumed - 3);
  }
  BytesConsumed = consumed;
  CloseStream(stream);

  const bool verdict = MatchCount == ExpectedMatches;
  WriteLine("");
  FailureCheck();
  return verdict;
}
