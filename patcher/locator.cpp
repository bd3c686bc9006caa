#include "patcher/locator.h"

#include "patcher/byte_stream.h"
#include "platform/services.h"

int32_t MatchTable[MatchTableSlots];
uint16_t MatchCount;
int32_t ScannedSize;
FileIdentity ScannedIdentity;

static void RecordMatch(int32_t offset) {
  if (MatchCount < MatchTableSlots) MatchTable[MatchCount] = offset;
  MatchCount += 1;
}

// The next byte through the cursor, 0 once the end has been reached.
// Out of line, so that the scan holds one copy of the refill; the scan
// spends its time in the skips, not here.
__attribute__((noinline)) static uint8_t NextByte(StreamCursor& c) {
  uint8_t b = 0;
  ReadByte(c, b);
  return b;
}

// Outer reads of bytes that can't start a signature, made in one search:
// up to the buffer's last byte, whose read refills the buffer, and no
// further than the next dot. Each byte skipped counts as an outer read.
static void SkipToCandidate(StreamCursor& c, int32_t& dotsLeft) {
  const uint8_t* stop = c.Limit - 1;
  if (stop - c.Next > dotsLeft) stop = c.Next + dotsLeft;
  if (stop <= c.Next) return;
  const uint8_t* found = FindByte(c.Next, stop, PortSignature[0]);
  const int32_t skipped = static_cast<int32_t>(found - c.Next);
  c.Next = found;
  c.Left -= skipped;
  dotsLeft -= skipped;
}

bool LocateRoutines(const char* fileName) {
  ByteStream stream;
  OpenStream(stream, fileName);
  MatchCount = 0;
  ScannedSize = StreamSize(stream);
  ScannedIdentity = stream.FileHandle.Identity;
  const int32_t dotInterval = ScannedSize / 40;
  WriteText("  Locating Stick Routines.");
  FailureCheck();

  // The scan reads through a cursor and counts down to the next dot. A
  // match needs three bytes delivered, so its offset follows from the
  // count delivered.
  StreamCursor cursor = CursorOf(stream);
  int32_t dotsLeft = dotInterval;
  while (!AtEnd(cursor)) {
    SkipToCandidate(cursor, dotsLeft);
    uint8_t b = NextByte(cursor);
    if (--dotsLeft < 0) {
      WriteChar('.');
      FailureCheck();
      dotsLeft = dotInterval;
    }
    if (b != PortSignature[0]) continue;
    b = NextByte(cursor);
    if (b != PortSignature[1]) continue;
    b = NextByte(cursor);
    if (b == PortSignature[2]) RecordMatch(BytesDelivered(cursor, ScannedSize) - 3);
  }
  StoreCursor(cursor);
  CloseStream(stream);

  const bool verdict = MatchCount == ExpectedMatches;
  WriteLine("");
  FailureCheck();
  return verdict;
}
