/*
 * Runs PatchTargetWith on generated game files and compares the bytes, the PatchFailed flag and
 * the console text with the expected tables for KELDRA and VANSOR. PatchRuns builds one file,
 * patches it once for each dead zone in its list and returns the bytes before and after with the
 * last console text. The patch mode and PatchFailed are shared globals, so SetDeadZone has to come
 * before each call of PatchTargetWith.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "patcher/locator.h"
#include "patcher/patch_writer.h"
#include "tests/expected_sites.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"
#include "tests/unit/captured_console.h"

namespace {

using expected::KeldraSites;
using expected::SiteTable;
using expected::VansorSites;

// Offset of the first signature; the distances in the site tables count from here.
const uint32_t AnchorAt = 3000;

// Also clears PatchFailed, so that a true flag afterwards comes from the run under test and not
// from an earlier one. A value of 0 selects the restore.
void SetDeadZone(int16_t value) {
  SetPatchMode(value);
  PatchFailed = false;
}

// Patches a fresh game-like file whose guarded site holds guarded, after
// the earlier runs; returns the console text of the last run.
struct PatchResult {
  std::vector<uint8_t> Before;
  std::vector<uint8_t> After;
  std::string Console;
  std::string Path;
};

// The file is written once and then patched in place, so each value after the first meets the
// sites as the run before left them.
PatchResult PatchRuns(const TargetProfile& profile, const SiteTable& sites, uint8_t guarded,
                      std::vector<int16_t> deadZones) {
  ScratchDir dir;
  const std::string path = dir.File(sites.TargetFile);
  PatchResult run;
  run.Path = path;
  run.Before = MakeTarget(expected::GameLayout(sites, AnchorAt, 8000, guarded));
  EXPECT_TRUE(WriteBytes(path, run.Before));
  for (int16_t value : deadZones) {
    // A console for each run, so that the text kept at the end is that of the last run alone.
    CapturedConsole console;
    SetDeadZone(value);
    PatchTargetWith(profile, path.c_str());
    run.Console = console.Take();
  }
  run.After = ReadBytes(path);
  return run;
}

// Every byte other than the nine sites is left as it was.
void ExpectOnlySitesChanged(const SiteTable& sites, const PatchResult& run) {
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(run.After.size(), run.Before.size());
  // Puts the old bytes of the sites back into After; the result equals Before only if nothing
  // outside the sites changed.
  EXPECT_EQ(expected::WithSitesOf(sites, run.After, run.Before, AnchorAt), run.Before);
}

}  // namespace

TEST(PatchWriter, WritesEachProfilesTableInPatchAndRestoreMode) {
  struct Case {
    const char* Name;
    const expected::Game& Program;
    uint8_t Guarded;
    std::vector<int16_t> Runs;
  };
  const expected::Game& k = expected::KeldraGame;
  const expected::Game& v = expected::VansorGame;
  // The sites then hold what the last run writes over the guarded byte.
  const Case cases[] = {
      {"KELDRA 5", k, 0xC8, {5}},
      {"KELDRA 1", k, 0x7F, {1}},
      {"KELDRA 32", k, 160, {32}},
      {"KELDRA guard 161", k, 161, {32}},
      {"KELDRA restore", k, 0x90, {0}},
      {"KELDRA 5 then 20", k, 0x7F, {5, 20}},
      {"KELDRA 9 then restore", k, 0xC8, {9, 0}},
      {"VANSOR 5", v, 0, {5}},
      {"VANSOR 32", v, 0, {32}},
      {"VANSOR 7 then restore", v, 0, {7, 0}},
  };
  for (const Case& c : cases) {
    const SiteTable& sites = c.Program.Sites;
    const PatchResult run = PatchRuns(c.Program.Profile, sites, c.Guarded, c.Runs);
    // The expected bytes depend on the last value and the original guarded byte alone: after {5,
    // 20} the file must look as if only 20 had been written, and after {9, 0} as if it had only
    // been restored.
    EXPECT_EQ(expected::SitesOf(sites, run.After, AnchorAt), expected::Written(sites, c.Runs.back(), c.Guarded))
        << c.Name;
    ExpectOnlySitesChanged(sites, run);
    EXPECT_FALSE(PatchFailed) << c.Name;
    const std::string result = c.Runs.back() == 0
                                   ? "  Dead Zone And Response Have Been Returned To Normal\r\n"
                                   : "  Dead Zone And Response Have Been Patched\r\n";
    // Files of 8000 bytes are long enough for the progress line to reach its full 39 dots.
    EXPECT_EQ(run.Console, "Patching " + run.Path + "\r\n" +
                               "  Locating Stick Routines." + std::string(39, '.') + "\r\n" + result)
        << c.Name;
  }
}

TEST(PatchWriter, SecondRunWithTheSameValueChangesNothing) {
  for (const expected::Game& p : expected::Games) {
    for (uint8_t guarded : {uint8_t{0x10}, uint8_t{0xF0}}) {
      // A patch that worked out its new bytes from those already in the file could drift on the
      // second run; this comparison would show it.
      const PatchResult once = PatchRuns(p.Profile, p.Sites, guarded, {12});
      const PatchResult twice = PatchRuns(p.Profile, p.Sites, guarded, {12, 12});
      EXPECT_EQ(once.After, twice.After) << p.Sites.TargetFile;
    }
  }
}

// A file that is not the expected version, or too short for the table, is
// reported as not patched and left exactly as it was.
TEST(PatchWriter, LeavesUnrecognisedAndTooShortFilesUntouched) {
  struct Case {
    const char* Name;
    const TargetProfile& Profile;
    TargetLayout Layout;
  };
  TargetLayout three = expected::GameLayout(KeldraSites, AnchorAt, 8000);
  // One signature fewer, and below one more, than the four the locator demands; the files are long
  // enough, so the count alone is at fault.
  three.Signatures.pop_back();
  TargetLayout five = expected::GameLayout(VansorSites, AnchorAt, 8000);
  five.Signatures.push_back(7000);
  // Four signatures close together so that the file ends before the last
  // sites; KELDRA's guarded site is beyond the end as well.
  const TargetLayout shortKeldra =
      FourSignaturesAt(100, 100 + KeldraSites.Distance[static_cast<size_t>(KeldraSites.GuardedRow)]);
  // A file of 100 + distance bytes ends one byte before the site: the last offset in it is 99 +
  // distance.
  const TargetLayout shortVansor = FourSignaturesAt(100, 100 + VansorSites.Distance.back());
  const Case cases[] = {
      {"three signatures", KeldraProfile, three},
      {"five signatures", VansorProfile, five},
      {"KELDRA file ends at the guarded site", KeldraProfile, shortKeldra},
      {"VANSOR file ends at the last site", VansorProfile, shortVansor},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    CapturedConsole console;
    const std::string path = dir.File(c.Profile.TargetFile);
    const std::vector<uint8_t> before = MakeTarget(c.Layout);
    ASSERT_TRUE(WriteBytes(path, before));
    SetDeadZone(5);
    PatchTargetWith(c.Profile, path.c_str());
    EXPECT_TRUE(PatchFailed) << c.Name;
    // The sites that do lie within a short file must be unchanged as well, so the length has to be
    // checked before the first write.
    EXPECT_EQ(ReadBytes(path), before) << c.Name;
    const std::string console_text = console.Take();
    const std::string tail = std::string("\r\n  Unrecognized Program Version\r\n  ") + path +
                             " Could Not Be Patched\r\n";
    // "Patching " has 9 characters and the line end 2, which gives the length of the first line.
    EXPECT_EQ(console_text.substr(0, 9 + path.size() + 2), "Patching " + path + "\r\n") << c.Name;
    // Without this a text shorter than tail would make the unsigned subtraction below wrap.
    ASSERT_GE(console_text.size(), tail.size());
    // Only the first line and the tail are compared, since the dots between them depend on the
    // file's size.
    EXPECT_EQ(console_text.substr(console_text.size() - tail.size()), tail) << c.Name;
  }
}

TEST(PatchWriter, FileJustLongEnoughIsPatched) {
  // The file ends with the last site, RB.EXE's at 392 past the anchor.
  const uint32_t anchor = 100;
  const uint32_t lastSite = KeldraSites.Distance.back();
  // The size is 100 + 392 + 1 = 493, so the last site, at offset 492, is the last byte of the
  // file. One byte less would be the refused case above.
  const TargetLayout layout = expected::GameLayout(KeldraSites, anchor, anchor + lastSite + 1, 0xC8, 10);
  ScratchDir dir;
  CapturedConsole console;
  const std::string path = dir.File("RB.EXE");
  ASSERT_TRUE(WriteBytes(path, MakeTarget(layout)));
  SetDeadZone(3);
  PatchTargetWith(KeldraProfile, path.c_str());
  EXPECT_FALSE(PatchFailed);
  const std::vector<uint8_t> after = ReadBytes(path);
  ASSERT_EQ(after.size(), layout.Size);
  EXPECT_EQ(after.back(), 130);
}
