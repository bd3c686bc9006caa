/*
 * Exercises the file services on real files in a scratch directory: name lookup, seeking, block
 * reads and writes, length, locking and closing. A failed operation ends the process with its
 * code, at the latest in the FailureCheck that follows it, so the failing cases run inside
 * EXPECT_EXIT. That runs them in a child process, whose changes to memory are lost while its
 * changes to files stay.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/services.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"

namespace {

ByteFile Open(const std::string& path) {
  ByteFile file;
  file.IsOpen = false;
  OpenExisting(file, path.c_str());
  // A failed open ends the run here, so a caller gets only an open file back; the death tests rely
  // on this when they pass Open alone to EXPECT_EXIT.
  FailureCheck();
  return file;
}

// The byte at the position, which moves on by one.
uint8_t NextByte(ByteFile& file) {
  uint8_t b = 0;
  EXPECT_EQ(ReadBlock(file, &b, 1), 1);
  FailureCheck();
  return b;
}

}  // namespace

TEST(FileServices, SeekPastTheEndThenWriteGrowsTheFile) {
  ScratchDir dir;
  const std::string path = dir.File("F");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
  ByteFile file = Open(path);
  // The seek alone leaves the length at 3; the byte written at offset 10 then makes it 11.
  SeekTo(file, 10);
  FailureCheck();
  EXPECT_EQ(FileLength(file), 3);
  const uint8_t byte = 0x77;
  EXPECT_EQ(WriteBlock(file, &byte, 1), 1);
  FailureCheck();
  EXPECT_EQ(FileLength(file), 11);
  SeekTo(file, 1);
  FailureCheck();
  EXPECT_EQ(NextByte(file), 2);
  // FileLength leaves the position where it was.
  EXPECT_EQ(FileLength(file), 11);
  EXPECT_EQ(NextByte(file), 3);
  CloseFile(file);
  FailureCheck();
  EXPECT_EQ(ReadBytes(path).back(), 0x77);
}

TEST(FileServices, ReadBlockDeliversWhatIsLeftAndZeroAtTheEnd) {
  ScratchDir dir;
  const std::string path = dir.File("F");
  ASSERT_TRUE(WriteBytes(path, std::vector<uint8_t>(3000, 9)));
  ByteFile file = Open(path);
  uint8_t buffer[2048];
  EXPECT_EQ(ReadBlock(file, buffer, 2048), 2048);
  // The second block is the short one: 3000 - 2048 = 952.
  EXPECT_EQ(ReadBlock(file, buffer, 2048), 952);
  EXPECT_EQ(ReadBlock(file, buffer, 2048), 0);
  FailureCheck();
  CloseFile(file);
  FailureCheck();
}

TEST(FileServices, NamesResolveIgnoringCaseExactMatchFirst) {
  ScratchDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("rb.exe"), {1}));
  // This name and the next differ only in case; the byte 3 read from AP.EXE below shows that the
  // exact spelling wins.
  ASSERT_TRUE(WriteBytes(dir.File("Ap.Exe"), {2}));
  ASSERT_TRUE(WriteBytes(dir.File("AP.EXE"), {3}));
  ASSERT_TRUE(WriteBytes(dir.File(".hidden"), {4}));
  ASSERT_EQ(mkdir(dir.File("SUB").c_str(), 0755), 0);
  EXPECT_TRUE(FileExists(dir.File("RB.EXE").c_str()));
  EXPECT_TRUE(FileExists(dir.File("SUB").c_str()));
  EXPECT_TRUE(FileExists(dir.File(".HIDDEN").c_str()));
  // Wildcards match without regard to case too, here rb.exe, while the plain RB.EX below must not
  // match as a mere beginning.
  EXPECT_TRUE(FileExists(dir.File("R?.E*").c_str()));
  EXPECT_FALSE(FileExists(dir.File("RB.EX").c_str()));
  EXPECT_FALSE(FileExists(dir.File("NODIR/RB.EXE").c_str()));
  ByteFile rb = Open(dir.File("RB.EXE"));
  EXPECT_EQ(NextByte(rb), 1);
  ByteFile ap = Open(dir.File("AP.EXE"));
  EXPECT_EQ(NextByte(ap), 3);
  CloseFile(rb);
  CloseFile(ap);
  FailureCheck();
}

// Each failing operation ends the run with its code as the exit status.
TEST(FileServicesDeathTest, FailuresEndTheRunWithTheirCode) {
  ScratchDir dir;
  const std::string present = dir.File("PRESENT");
  ASSERT_TRUE(WriteBytes(present, {1, 2}));
  const std::string readOnly = dir.File("RO");
  ASSERT_TRUE(WriteBytes(readOnly, {1}));
  // Code 5 below needs the open to ask for write access, as this file can still be read. A user
  // whom permission bits do not stop, such as root, would not get it.
  chmod(readOnly.c_str(), 0444);
  ASSERT_EQ(mkdir(dir.File("DIR").c_str(), 0755), 0);

  EXPECT_EXIT(Open(dir.File("MISSING")), testing::ExitedWithCode(2), "");
  // A missing directory on the way gives 3, a missing name in an existing directory 2.
  EXPECT_EXIT(Open(dir.File("NOPE/MISSING")), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(Open(readOnly), testing::ExitedWithCode(5), "");
  EXPECT_EXIT(Open(dir.File("DIR")), testing::ExitedWithCode(5), "");
  EXPECT_EXIT(
      {
        ByteFile file = Open(present);
        CloseFile(file);
        FailureCheck();
        FileLength(file);
        FailureCheck();
      },
      testing::ExitedWithCode(103), "");
  // The file is only read by the failed attempts.
  EXPECT_EQ(ReadBytes(readOnly), std::vector<uint8_t>{1});
}

// The lock belongs to the open file: a second handle on the same file
// cannot take it. The name check follows the name, not the handle.
TEST(FileServicesDeathTest, LockAndNameCheckFollowTheOpenFile) {
  ScratchDir dir;
  const std::string path = dir.File("T");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
  ByteFile first = Open(path);
  LockFile(first);
  FailureCheck();
  // The child process runs this while first holds the lock, so it is the locking of second that
  // ends with 33.
  EXPECT_EXIT(
      {
        ByteFile second = Open(path);
        LockFile(second);
        FailureCheck();
      },
      testing::ExitedWithCode(33), "");
  EXPECT_TRUE(NameLeadsTo(path.c_str(), first));
  // The same bytes under another file: only the file's identity can tell the two apart once rename
  // has put it under the old name.
  ASSERT_TRUE(WriteBytes(dir.File("NEW"), {1, 2, 3}));
  ASSERT_EQ(rename(dir.File("NEW").c_str(), path.c_str()), 0);
  EXPECT_FALSE(NameLeadsTo(path.c_str(), first));
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_FALSE(NameLeadsTo(path.c_str(), first));
  CloseFile(first);
  FailureCheck();
}

TEST(FileServices, WriteBlockWritesAtThePositionAndCountsWhatWasTaken) {
  ScratchDir dir;
  const std::string path = dir.File("T");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3, 4, 5}));
  ByteFile file = Open(path);
  SeekTo(file, 1);
  FailureCheck();
  const uint8_t bytes[3] = {7, 8, 9};
  EXPECT_EQ(WriteBlock(file, bytes, 3), 3);
  EXPECT_EQ(WriteBlock(file, bytes, 0), 0);
  FlushFile(file);
  FailureCheck();
  CloseFile(file);
  FailureCheck();
  // Bytes 1 to 3 are replaced; the 5 after them shows that a write does not cut the file.
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 7, 8, 9, 5}));
}
