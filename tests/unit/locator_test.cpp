#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/locator.h"
#include "tools/fixture/fixture.h"
#include "tests/unit/read_fault.h"
#include "tests/support.h"
#include "tests/unit/captured_console.h"

namespace {

struct Scan {
  bool Verdict;
  std::string Console;
};

Scan ScanFile(const std::vector<uint8_t>& content) {
  ScratchDir dir;
  CapturedConsole console;
  const std::string path = dir.File("RB.EXE");
  EXPECT_TRUE(WriteBytes(path, content));
  const bool verdict = LocateRoutines(path.c_str());
  return {verdict, console.Take()};
}

// Filler of size bytes with the given byte runs placed at their offsets.
std::vector<uint8_t> With(uint32_t size, std::vector<std::pair<uint32_t, std::vector<uint8_t>>> runs) {
  TargetLayout layout;
  layout.Size = size;
  std::vector<uint8_t> bytes = MakeTarget(layout);
  for (const auto& [at, run] : runs) {
    for (size_t i = 0; i < run.size(); i++) bytes[at + i] = run[i];
  }
  return bytes;
}

const std::vector<uint8_t> Sig = {0xBA, 0x01, 0x02};

}  // namespace

TEST(RoutineLocator, MatchesLeftToRightWithoutSteppingBack) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Content;
    uint16_t Count;
    int32_t First;
  };
  const std::vector<uint8_t> doubledBa = {0xBA, 0xBA, 0x01, 0x02};
  const std::vector<uint8_t> baOneBa = {0xBA, 0x01, 0xBA, 0x01, 0x02};
  const std::vector<uint8_t> twoInARow = {0xBA, 0x01, 0x02, 0xBA, 0x01, 0x02};
  const Case cases[] = {
      {"four", With(5000, {{100, Sig}, {900, Sig}, {1700, Sig}, {4000, Sig}}), 4, 100},
      {"three", With(5000, {{10, Sig}, {900, Sig}, {1700, Sig}}), 3, 10},
      {"five", With(5000, {{0, Sig}, {9, Sig}, {90, Sig}, {900, Sig}, {4997, Sig}}), 5, 0},
      {"none", With(5000, {}), 0, -1},
      {"empty", {}, 0, -1},
      {"BA BA 01 02 hides one", With(5000, {{50, doubledBa}, {900, Sig}, {1700, Sig}, {4000, Sig}}), 3, 900},
      {"BA 01 BA 01 02", baOneBa, 0, -1},
      {"BA 01 02 BA 01 02", twoInARow, 2, 0},
      {"ends in BA", With(100, {{99, {0xBA}}}), 0, -1},
      {"ends in BA 01", With(100, {{98, {0xBA, 0x01}}}), 0, -1},
      {"straddles the first block end",
       With(6000, {{2047, Sig}, {2200, Sig}, {4095, Sig}, {5997, Sig}}), 4, 2047},
      {"BA as the last byte of a block", With(4100, {{2046, Sig}, {4094, Sig}}), 2, 2046},
      {"at both ends of both blocks", With(4096, {{0, Sig}, {2045, Sig}, {2048, Sig}, {4093, Sig}}), 4, 0},
  };
  for (const Case& c : cases) {
    MatchTable[0] = -1;
    const Scan scan = ScanFile(c.Content);
    EXPECT_EQ(MatchCount, c.Count) << c.Name;
    EXPECT_EQ(scan.Verdict, c.Count == 4) << c.Name;
    if (c.Count > 0) EXPECT_EQ(Anchor(), c.First) << c.Name;
  }
}

TEST(RoutineLocator, CountsBeyondTheTableButStoresOnly101) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> runs;
  for (uint32_t i = 0; i < 150; i++) runs.push_back({7 + i * 10, Sig});
  MatchTable[100] = -7;
  const Scan scan = ScanFile(With(2000, runs));
  EXPECT_FALSE(scan.Verdict);
  EXPECT_EQ(MatchCount, 150);
  EXPECT_EQ(MatchTable[0], 7);
  EXPECT_EQ(MatchTable[100], 1007);
}

TEST(RoutineLocator, ProgressLineCarriesAtMost39Dots) {
  struct Case {
    uint32_t Size;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Runs;
    size_t Dots;
  };
  const Case cases[] = {
      {0, {}, 0},     {1, {}, 1},       {39, {}, 39},     {40, {}, 20},    {80, {}, 26},
      {1520, {}, 38}, {1521, {}, 39},   {123457, {}, 39},
      // Inner reads do not count: 40 bytes, of which 4 were taken by two
      // candidates, leave 36 outer reads, 18 dots.
      {40, {{0, Sig}, {20, {0xBA, 0x01, 0x07}}}, 18},
      // 400 bytes: a dot every 11 outer reads. Signatures where a dot is
      // due (the 11th and 31st reads) and at the end leave 392 outer
      // reads, 35 dots.
      {400, {{10, Sig}, {30, Sig}, {390, Sig}, {397, Sig}}, 35},
      {400, {}, 36},
  };
  for (const Case& c : cases) {
    const Scan scan = ScanFile(With(c.Size, c.Runs));
    EXPECT_EQ(scan.Console, "  Locating Stick Routines." + std::string(c.Dots, '.') + "\r\n")
        << c.Size;
  }
  // BA at every other byte of 400: each takes the byte after it as an
  // inner read, so 200 outer reads make 18 dots.
  std::vector<uint8_t> dense(400, 0x00);
  for (size_t i = 0; i < dense.size(); i += 2) dense[i] = 0xBA;
  EXPECT_EQ(ScanFile(dense).Console, "  Locating Stick Routines." + std::string(18, '.') + "\r\n");
}

// The file cut to 3000 bytes before the second block is read: the scan
// ends at the new end with the matches before it, and the dots of the
// outer reads it made (2996 of a 6000-byte file: one every 151).
TEST(RoutineLocator, FileCutDuringTheScanEndsItAtTheCut) {
  ScratchDir dir;
  CapturedConsole console;
  const std::string path = dir.File("RB.EXE");
  ASSERT_TRUE(WriteBytes(path, With(6000, {{100, Sig}, {2100, Sig}, {4100, Sig}, {5000, Sig}})));
  CutBeforeRead(path, 1, 3000);
  EXPECT_FALSE(LocateRoutines(path.c_str()));
  EXPECT_TRUE(CutDone());
  EXPECT_EQ(MatchCount, 2);
  EXPECT_EQ(Anchor(), 100);
  EXPECT_EQ(console.Take(), "  Locating Stick Routines." + std::string(19, '.') + "\r\n");
}
