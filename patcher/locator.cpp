#include "patcher/locator.h"

#include "patcher/byte_stream.h"
#include "platform/services.h"

int32_t MatchTable[MatchTableSlots];
uint16_t MatchCount;
int32_t BytesConsumed;
int32_t ScannedSize;
FileIdentity ScannedIdentity;

static void RecordMatch(int32_t offset) {
  if (MatchCount < MatchTableSlots) MatchTable[MatchCount] = offset;
  MatchCount += 1;
}

bool LocateRoutines(const char* fileName) {
  ByteStream stream;
  OpenStream(stream, fileName);
  MatchCount = 0;
  BytesConsumed = 0;
  ScannedSize = StreamSize(stream);
  ScannedIdentity = stream.FileHandle.Identity;
  const int32_t dotInterval = ScannedSize / 40;
  WriteText("  Locating Stick Routines.");
  FailureCheck();

  // The scan reads through a cursor and counts down to the next dot, so
  // that the per-byte path stays in registers. A match needs three bytes
  // delivered, so its offset follows from the count delivered; only inner
  // reads past the end need counting.
  StreamCursor cursor = CursorOf(stream);
  int32_t readsPastEnd = 0;
  int32_t dotsLeft = dotInterval;
  uint8_t b = 0;
  while (!AtEnd(cursor)) {
    ReadByte(cursor, b);
    if (--dotsLeft < 0) {
      WriteChar('.');
      FailureCheck();
      dotsLeft = dotInterval;
    }
    if (b != PortSignature[0]) continue;
    if (AtEnd(cursor)) readsPastEnd++;
    ReadByte(cursor, b);
    if (b != PortSignature[1]) continue;
    if (AtEnd(cursor)) readsPastEnd++;
    ReadByte(cursor, b);
    if (b == PortSignature[2]) RecordMatch(BytesDelivered(cursor, ScannedSize) - 3);
  }
  StoreCursor(cursor);
  BytesConsumed = ScannedSize - stream.BytesLeft + readsPastEnd;
  CloseStream(stream);

  const bool verdict = MatchCount == ExpectedMatches;
  WriteLine("");
  FailureCheck();
  return verdict;
}
