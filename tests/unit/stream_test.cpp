#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "patcher/byte_stream.h"
#include "tools/fixture/fixture.h"
#include "tests/unit/read_fault.h"
#include "tests/support.h"

// Reads the whole file through a cursor the way the locator does, counting
// the block reads made after the one at open, and brings the record up to
// date at the end.
static std::vector<uint8_t> ReadAll(ByteStream& stream, int& refills, bool sizeKept = true) {
  std::vector<uint8_t> bytes;
  refills = 0;
  StreamCursor cursor = CursorOf(stream);
  while (!AtEnd(cursor)) {
    const bool lastOfTheBlock = cursor.Next + 1 >= cursor.Limit;
    uint8_t b = 0;
    ReadByte(cursor, b);
    bytes.push_back(b);
    if (lastOfTheBlock && !AtEnd(cursor)) refills++;
    if (sizeKept) EXPECT_EQ(StreamSize(stream), static_cast<int32_t>(bytes.size() + cursor.Left));
  }
  StoreCursor(cursor);
  return bytes;
}

// Reads past the end through a fresh cursor: 0 every time.
static uint8_t ReadPastTheEnd(ByteStream& stream) {
  StreamCursor cursor = CursorOf(stream);
  uint8_t b = 0x55;
  ReadByte(cursor, b);
  StoreCursor(cursor);
  return b;
}

TEST(ByteStream, DeliversEveryByteOnceAcrossBlockBoundaries) {
  struct Case {
    uint32_t Size;
    int Refills;
  } cases[] = {{0, 0}, {1, 0}, {2047, 0}, {2048, 0}, {2049, 1}, {4096, 1}, {4097, 2}, {10000, 4}};
  ScratchDir dir;
  for (const Case& c : cases) {
    TargetLayout layout;
    layout.Size = c.Size;
    layout.Seed = c.Size;
    const std::vector<uint8_t> content = MakeTarget(layout);
    const std::string path = dir.File("T" + std::to_string(c.Size));
    ASSERT_TRUE(WriteBytes(path, content));

    ByteStream stream;
    OpenStream(stream, path.c_str());
    EXPECT_EQ(stream.EndFlag, c.Size == 0) << c.Size;
    EXPECT_EQ(stream.BufferFill, static_cast<int16_t>(c.Size < 2048 ? c.Size : 2048)) << c.Size;
    int refills = 0;
    EXPECT_EQ(ReadAll(stream, refills), content) << c.Size;
    EXPECT_EQ(refills, c.Refills) << c.Size;
    EXPECT_EQ(stream.BytesLeft, 0) << c.Size;

    // Past the end: 0 every time, and nothing moves.
    const int32_t pos = stream.BufferPos;
    const int16_t fill = stream.BufferFill;
    for (int i = 0; i < 3; i++) EXPECT_EQ(ReadPastTheEnd(stream), 0);
    EXPECT_EQ(stream.BufferPos, pos);
    EXPECT_EQ(stream.BufferFill, fill);
    EXPECT_TRUE(stream.EndFlag);
    EXPECT_EQ(StreamSize(stream), static_cast<int32_t>(c.Size));
    CloseStream(stream);
    EXPECT_FALSE(stream.FileHandle.IsOpen);
  }
}

TEST(ByteStream, EndsCleanlyWhenTheFileShrinksDuringThePass) {
  ScratchDir dir;
  TargetLayout layout;
  layout.Size = 6000;
  const std::string path = dir.File("SHRINK");
  ASSERT_TRUE(WriteBytes(path, MakeTarget(layout)));
  ByteStream stream;
  OpenStream(stream, path.c_str());
  ASSERT_EQ(truncate(path.c_str(), 3000), 0);
  int refills = 0;
  const std::vector<uint8_t> bytes = ReadAll(stream, refills, false);
  // The first block was read before the cut, the second holds what is left.
  EXPECT_EQ(bytes.size(), 3000u);
  EXPECT_TRUE(stream.EndFlag);
  CloseStream(stream);
}

// The cursor of a scan keeps its count of delivered bytes when the file
// turns out shorter at a refill.
TEST(ByteStream, CursorCountsWhatCameWhenTheFileShrinks) {
  ScratchDir dir;
  TargetLayout layout;
  layout.Size = 4096;
  const std::vector<uint8_t> content = MakeTarget(layout);
  const std::string path = dir.File("SHRINK");
  ASSERT_TRUE(WriteBytes(path, content));
  ByteStream stream;
  OpenStream(stream, path.c_str());
  ASSERT_EQ(truncate(path.c_str(), 2048), 0);
  StreamCursor cursor = CursorOf(stream);
  std::vector<uint8_t> bytes;
  while (!AtEnd(cursor)) {
    uint8_t b = 0;
    ReadByte(cursor, b);
    bytes.push_back(b);
    EXPECT_EQ(BytesDelivered(cursor, 4096), static_cast<int32_t>(bytes.size()));
  }
  StoreCursor(cursor);
  EXPECT_EQ(bytes, std::vector<uint8_t>(content.begin(), content.begin() + 2048));
  EXPECT_TRUE(stream.EndFlag);
  EXPECT_EQ(stream.BytesLeft, 2048);
  CloseStream(stream);
}

TEST(ByteStream, FileEmptiedBeforeTheFirstBlockHasNoByteToDeliver) {
  ScratchDir dir;
  TargetLayout layout;
  layout.Size = 5000;
  const std::string path = dir.File("EMPTIED");
  ASSERT_TRUE(WriteBytes(path, MakeTarget(layout)));
  // Emptied between the size check and the first block.
  CutBeforeRead(path, 0, 0);
  ByteStream stream;
  OpenStream(stream, path.c_str());
  EXPECT_TRUE(CutDone());
  EXPECT_EQ(stream.BufferFill, 0);
  EXPECT_TRUE(stream.EndFlag);
  EXPECT_EQ(ReadPastTheEnd(stream), 0);
  EXPECT_EQ(stream.BufferPos, 0);
  CloseStream(stream);
}

TEST(ByteStreamDeathTest, ReadOnlyFileEndsTheRunWithCode5) {
  ScratchDir dir;
  const std::string path = dir.File("RO");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
  chmod(path.c_str(), 0444);
  ByteStream stream;
  EXPECT_EXIT(OpenStream(stream, path.c_str()), testing::ExitedWithCode(5), "");
}
