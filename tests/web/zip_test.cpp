// The game kept as a zip, given to the web page as a player of DOSBox
// Pure or RetroBat gives it: archives made by Info-ZIP's zip, Python's
// zipfile and 7-Zip, patched in Chromium (dropped, and picked as on a
// phone), Firefox and WebKit; each zip the page offers checked member by
// member against the one it was given, and by unzip, 7-Zip and Python.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/web/web_support.h"
#include "tests/web/zip_members.h"
#ifdef WEB_TESTS_DOSBOX_PURE
#include "tests/dos/dosbox_run.h"
#endif

using namespace expected;

namespace {

// A shell command run in folder; whether it ended with 0.
bool Shell(const std::string& folder, const std::string& command) {
  return std::system(("cd '" + folder + "' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// The game's folder as a player keeps it, to be zipped: REDBARON/ with
// RB.EXE, a text and a file that does not compress, and an empty folder.
void LayTheGame(const ScratchDir& dir, const std::vector<uint8_t>& game) {
  const std::string folder = dir.File("src/REDBARON");
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "/SAVES' '" + dir.File("src/EMPTY") + "'").c_str()), 0);
  ASSERT_TRUE(WriteBytes(folder + "/RB.EXE", game));
  ASSERT_TRUE(WriteBytes(folder + "/README.TXT", std::vector<uint8_t>(300, 'x')));
  std::vector<uint8_t> noise(5000);
  uint32_t x = 12345;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
  ASSERT_TRUE(WriteBytes(folder + "/PILOTS.DAT", noise));
}

// The member's bytes, as unzip gives them.
std::vector<uint8_t> MemberOf(const ScratchDir& dir, const std::string& zip, const std::string& member) {
  const std::string out = dir.File("member.out");
  if (!Shell(dir.Path(), "unzip -p '" + zip + "' '" + member + "' > '" + out + "'")) return {};
  return ReadBytes(out);
}

// A DOS date and time as seconds since the epoch, in local time.
time_t FromDosTime(uint16_t date, uint16_t time) {
  struct tm t = {};
  t.tm_year = (date >> 9) + 80;
  t.tm_mon = ((date >> 5) & 15) - 1;
  t.tm_mday = date & 31;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 63;
  t.tm_sec = (time & 31) * 2;
  t.tm_isdst = -1;
  return mktime(&t);
}

// What is wrong with the zip the page made again of the one it was given,
// with member patched to sites and its time within [from, to]; empty when
// nothing is: every member in the same order with the same names, every
// other member's record and entry as they were, the archive's comment as
// it was, the member's bytes the game's but at the sites, and unzip,
// 7-Zip and Python's zipfile find it whole.
std::string WrongInZip(const ScratchDir& dir, const std::vector<uint8_t>& given, const std::vector<uint8_t>& made,
                       const std::string& member, const std::vector<uint8_t>& game, const SiteBytes& sites,
                       time_t from, time_t to) {
  const ZipArchive before = ReadZip(given);
  const ZipArchive after = ReadZip(made);
  if (!after.Read) return "the zip made is not one";
  if (after.Members.size() != before.Members.size()) return "the zip made holds another number of members";
  for (size_t i = 0; i < before.Members.size(); i++) {
    const ZipMember& b = before.Members[i];
    const ZipMember& a = after.Members[i];
    if (a.Name != b.Name) return "member " + std::to_string(i + 1) + " is " + a.Name + ", not " + b.Name;
    if (a.Name == member) {
      if (a.Method != b.Method) return member + " is kept by another method";
      const time_t when = FromDosTime(a.DosDate, a.DosTime);
      if (when < from - 2 || when > to + 2) return member + "'s time is not the run's";
      continue;
    }
    if (a.Record != b.Record) return a.Name + "'s record is not as it was";
    if (a.Entry != b.Entry) return a.Name + "'s directory entry is not as it was";
  }
  if (after.Comment != before.Comment) return "the archive's comment is not as it was";
  const std::string path = dir.File("made.zip");
  if (!WriteBytes(path, made)) return "the zip made cannot be written";
  if (!Shell(dir.Path(), "unzip -tq made.zip")) return "unzip -t finds it damaged";
  if (!Shell(dir.Path(), "7z t made.zip")) return "7z t finds it damaged";
  if (!Shell(dir.Path(), "python3 -c \"import sys, zipfile; sys.exit(zipfile.ZipFile('made.zip').testzip() is not None)\"")) {
    return "Python's zipfile finds it damaged";
  }
  const std::vector<uint8_t> bytes = MemberOf(dir, path, member);
  if (bytes.size() != game.size()) return member + " is not the game's size";
  if (SitesOf(KeldraSites, bytes, AnchorAt) != sites) return member + "'s sites are not the run's";
  if (WithSitesOf(KeldraSites, bytes, game, AnchorAt) != game) return member + " differs beside its sites";
  return "";
}

// How a browser is given the zip: Chromium's dropped on a desktop's page
// or picked on a phone's, the others' picked.
enum class Given { Dropped, PickedOnAPhone, Picked };

class WebZip : public testing::TestWithParam<std::string> {
 protected:
  std::vector<Given> Ways() const {
    if (GetParam() == "chromium") return {Given::Dropped, Given::PickedOnAPhone};
    return {Given::Picked};
  }
  // The page opened and given the zip at path; taken: whether the page
  // must take it.
  void Give(BrowserRun& browser, Given way, const std::string& path, bool taken = true) {
    if (way == Given::PickedOnAPhone) {
      OpenOnATouchScreen(browser, 390, 844);
    } else {
      browser.Open(false);
    }
    if (way == Given::Dropped) {
      browser.Drop(path, taken);
    } else {
      browser.PickAt(path, "", taken);
    }
  }
};

const char* NameOf(Given way) {
  return way == Given::Dropped ? "dropped" : way == Given::PickedOnAPhone ? "picked on a phone" : "picked";
}

}  // namespace

// Zips of every maker the players use, patched: before Run the page says
// which member it found; the run is the program's; the zip offered is the
// one given, under its own name, with the game's member patched.
TEST_P(WebZip, AGamesZipIsPatchedAndOfferedWhole) {
  struct Made {
    const char* Name;
    const char* File;     // the zip's name
    std::string Command;  // run in the folder that holds src/, makes the zip
    const char* Member;
    const char* Value;
    int Written;          // the value the sites end with
  } zips[] = {
      {"Info-ZIP, deflated, in a folder, with a comment and an empty folder", "Red Baron.zip",
       "cd src && zip -q -r -X '../Red Baron.zip' REDBARON EMPTY && echo 'My copy of the game' | zip -q -z "
       "'../Red Baron.zip'",
       "REDBARON/RB.EXE", "5", 5},
      {"Python's zipfile, stored, the name in lower case", "game.zip",
       "python3 -c \"import zipfile; z = zipfile.ZipFile('game.zip', 'w', zipfile.ZIP_STORED); "
       "z.write('src/REDBARON/RB.EXE', 'rb.exe'); z.write('src/REDBARON/README.TXT', 'readme.txt'); z.close()\"",
       "rb.exe", "20", 20},
      {"7-Zip", "redbaron.zip", "cd src && 7z a -tzip -bd ../redbaron.zip REDBARON", "REDBARON/RB.EXE", "31", 31},
      {"a .dosz of RetroBat's", "Red Baron.dosz", "cd src/REDBARON && zip -q -X -9 '../../Red Baron.dosz' *",
       "RB.EXE", "1", 1},
      {"Info-ZIP with Zip64 fields", "zip64.zip", "cd src && zip -q -r -X -fz ../zip64.zip REDBARON",
       "REDBARON/RB.EXE", "32", 32},
  };
  const std::vector<uint8_t> game = GameFile(Keldra);
  BrowserRun browser(GetParam());
  for (const Made& z : zips) {
    for (const Given way : Ways()) {
      SCOPED_TRACE(std::string(z.Name) + ", " + NameOf(way));
      ScratchDir dir;
      LayTheGame(dir, game);
      ASSERT_TRUE(Shell(dir.Path(), z.Command)) << z.Command;
      const std::vector<uint8_t> given = ReadBytes(dir.File(z.File));
      Give(browser, way, dir.File(z.File));
      browser.Type(z.Value);
      EXPECT_EQ(browser.Text("missing"), std::string("In the zip: ") + z.Member + " (20,000 bytes), the file KELDRA "
                                         "patches.");
      const time_t from = time(nullptr);
      const BrowserEnding ending = AnsweredRun(browser, "keldra", z.Value, "y");
      const time_t to = time(nullptr);
      ASSERT_EQ(browser.Error(), "");
      EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
      EXPECT_TRUE(StartsWith(ending.Outcome, std::string("Your ") + z.File + " is not changed yet")) << ending.Outcome;
      const BrowserDownload download = browser.Download();
      ASSERT_TRUE(download.Offered);
      EXPECT_EQ(download.Name, z.File);
      EXPECT_NE(download.Words.find(std::string("in the place of the ") + z.File + " that the emulator loads"),
                std::string::npos) << download.Words;
      EXPECT_EQ(WrongInZip(dir, given, download.Bytes, z.Member, game, Written(KeldraSites, z.Written, 0xC8), from, to),
                "");
      EXPECT_EQ(ReadBytes(dir.File(z.File)), given) << "the zip on the disk was written";
    }
  }
}

// A patch, then the patched zip given back and restored; no game's file
// in the zip; two of them, one chosen before the run; an encrypted game's
// file, a cut zip, and one of 2 GiB or more, refused before the warning.
TEST_P(WebZip, WhatTheZipHoldsIsToldBeforeTheWarning) {
  const std::vector<uint8_t> game = GameFile(Keldra);
  BrowserRun browser(GetParam());
  for (const Given way : Ways()) {
    SCOPED_TRACE(NameOf(way));
    ScratchDir dir;
    LayTheGame(dir, game);
    ASSERT_TRUE(Shell(dir.Path(), "cd src && zip -q -r -X ../game.zip REDBARON"));
    const std::vector<uint8_t> given = ReadBytes(dir.File("game.zip"));

    // Patched, saved, and given back for the restore.
    Give(browser, way, dir.File("game.zip"));
    AnsweredRun(browser, "keldra", "5", "y");
    const BrowserDownload patched = browser.Download();
    ASSERT_TRUE(patched.Offered);
    ScratchDir back;
    ASSERT_TRUE(WriteBytes(back.File("game.zip"), patched.Bytes));
    Give(browser, way, back.File("game.zip"));
    const time_t from = time(nullptr);
    BrowserEnding ending = AnsweredRun(browser, "keldra", "0", "y");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(RestoredScreen(KeldraProfile)));
    EXPECT_EQ(WrongInZip(dir, given, browser.Download().Bytes, "REDBARON/RB.EXE", game, Written(KeldraSites, 0, 0xFF),
                         from, time(nullptr)), "");

    // No game's file for VANSOR: the run's own Can't Find, nothing offered.
    Give(browser, way, dir.File("game.zip"));
    browser.Click("input[name=game][value=vansor]");
    browser.Type("5");
    EXPECT_EQ(browser.Text("missing"), "Still needed: AP.EXE, the file VANSOR patches: the zip game.zip holds none, "
                                       "but it holds RB.EXE, the file of Red Baron Mission Builder; choose that game "
                                       "above.");
    ending = AnsweredRun(browser, "vansor", "5", "y");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(CantFindScreen(VansorProfile)));
    EXPECT_FALSE(browser.Download().Offered);

    // Two: nothing runs until one is chosen; then that one alone is patched.
    ASSERT_TRUE(Shell(dir.Path(), "mkdir -p two/BACKUP two/REDBARON && cp src/REDBARON/RB.EXE two/BACKUP/ && "
                                  "cp src/REDBARON/RB.EXE two/REDBARON/ && cd two && zip -q -r -X ../two.zip BACKUP "
                                  "REDBARON"));
    const std::vector<uint8_t> two = ReadBytes(dir.File("two.zip"));
    Give(browser, way, dir.File("two.zip"));
    browser.Type("5");
    EXPECT_EQ(browser.Text("missing"), "Still needed: choose which of the zip's files named RB.EXE to patch.");
    browser.Run("keldra", "5");
    ending = browser.Finish();
    EXPECT_EQ(ending.Status, -1) << "a run was started with no member chosen";
    EXPECT_EQ(ending.Outcome, "Nothing was run: choose which of the zip's files named RB.EXE to patch.");
    EXPECT_FALSE(browser.Download().Offered);
    browser.Click("input[name=member][value=\"1\"]");
    EXPECT_EQ(browser.Text("missing"), "In the zip: REDBARON/RB.EXE (20,000 bytes), the file KELDRA patches.");
    const time_t chosen = time(nullptr);
    ending = AnsweredRun(browser, "keldra", "5", "y");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
    EXPECT_EQ(WrongInZip(dir, two, browser.Download().Bytes, "REDBARON/RB.EXE", game, Written(KeldraSites, 5, 0xC8),
                         chosen, time(nullptr)), "");

    // An encrypted game's file: told, and no run.
    ASSERT_TRUE(Shell(dir.Path(), "cd src && zip -q -r -X -P secret ../locked.zip REDBARON"));
    Give(browser, way, dir.File("locked.zip"));
    browser.Type("5");
    EXPECT_EQ(browser.Text("missing"), "Still needed: the page cannot use the zip locked.zip: its REDBARON/RB.EXE is "
                                       "encrypted.");
    browser.Run("keldra", "5");
    EXPECT_EQ(browser.Finish().Outcome, "Nothing was run: the page cannot use the zip locked.zip: its REDBARON/RB.EXE "
                                        "is encrypted.");

    // Cut short, and 2 GiB or more (a sparse file: it takes no room):
    // not taken, and said why.
    ASSERT_TRUE(WriteBytes(dir.File("cut.zip"), std::vector<uint8_t>(given.begin(), given.end() - 40)));
    Give(browser, way, dir.File("cut.zip"), false);
    EXPECT_EQ(browser.Text("source"), "The page cannot use the zip cut.zip: it is not a whole zip: its end, which "
                                      "lists its members, is missing (cut short?).");
    ASSERT_TRUE(WriteBytes(dir.File("huge.zip"), given));
    ASSERT_EQ(truncate(dir.File("huge.zip").c_str(), off_t{1} << 31), 0);
    Give(browser, way, dir.File("huge.zip"), false);
    EXPECT_EQ(browser.Text("source"), "The page cannot use the zip huge.zip: it is 2 GiB or more, and no game's zip "
                                      "is: the page does not read it.");
    EXPECT_LT(browser.Value("window.page.bytesRead"), 1 << 20);
    ASSERT_EQ(browser.Error(), "");
  }
}

// A zip of a CD-ROM game's size, 300 MiB, is patched with only its end,
// its directory and the game's member read, and made again from slices of
// it: the page reads some KiB of it, never the whole. In Chromium and
// Firefox, whose downloads the test reads from the disk.
class WebBigZip : public testing::TestWithParam<std::string> {};

TEST_P(WebBigZip, IsPatchedWithoutBeingReadWhole) {
  const std::vector<uint8_t> game = GameFile(Keldra);
  ScratchDir dir;
  LayTheGame(dir, game);
  ASSERT_TRUE(Shell(dir.Path(), "head -c 300M /dev/urandom > src/REDBARON/MOVIES.DAT && cd src && "
                                "zip -q -r -X -0 ../cdrom.zip REDBARON/MOVIES.DAT && zip -q -r -X ../cdrom.zip REDBARON"));
  const std::vector<uint8_t> given = ReadBytes(dir.File("cdrom.zip"));
  ASSERT_GT(given.size(), 300u << 20);
  BrowserRun browser(GetParam());
  browser.Open(false, GetParam() == "chromium" ? "delete window.showDirectoryPicker;" : "");
  browser.FileAt(dir.File("cdrom.zip"));
  const time_t from = time(nullptr);
  const BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
  const time_t to = time(nullptr);
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  EXPECT_LT(browser.Value("window.page.bytesRead"), 1 << 20);
  const BrowserDownload download = browser.Download("", dir.File("saved.zip"));
  ASSERT_EQ(browser.Error(), "");
  ASSERT_TRUE(download.Offered);
  EXPECT_EQ(WrongInZip(dir, given, ReadBytes(dir.File("saved.zip")), "REDBARON/RB.EXE", game,
                       Written(KeldraSites, 5, 0xC8), from, to), "");
}

// The loop closed: the zip the page patched, started in DOSBox Pure as a
// player of RetroArch starts it, gives the game the page's bytes (its
// DOSBOX.BAT copies RB.EXE, and the copy comes back from the core's save
// overlay).
TEST(WebZipInDosBoxPure, GivesTheGameThePagesBytes) {
#ifdef WEB_TESTS_DOSBOX_PURE
  if (!HaveDosBoxPure()) GTEST_SKIP() << "needs EmulatorJS and its DOSBox Pure core (./dev.sh installs them)";
  const std::vector<uint8_t> game = GameFile(Keldra);
  ScratchDir dir;
  ASSERT_EQ(std::system(("mkdir -p '" + dir.File("src") + "' '" + dir.File("out") + "'").c_str()), 0);
  ASSERT_TRUE(WriteBytes(dir.File("src/RB.EXE"), game));
  const std::string batch = "@echo off\r\nCOPY RB.EXE COPY.EXE\r\nECHO ended> DONE.TXT\r\n";
  ASSERT_TRUE(WriteBytes(dir.File("src/DOSBOX.BAT"), std::vector<uint8_t>(batch.begin(), batch.end())));
  ASSERT_TRUE(Shell(dir.Path(), "cd src && zip -q -X '../Red Baron.zip' RB.EXE DOSBOX.BAT"));
  BrowserRun browser("chromium");
  OpenOnATouchScreen(browser, 390, 844);
  browser.FileAt(dir.File("Red Baron.zip"));
  const BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  const BrowserDownload download = browser.Download();
  ASSERT_EQ(browser.Error(), "");
  ASSERT_TRUE(download.Offered);
  ASSERT_TRUE(WriteBytes(dir.File("saved.zip"), download.Bytes));
  ASSERT_TRUE(RunZipInDosBoxPure(dir.File("saved.zip"), dir.File("out"), 120));
  const std::vector<uint8_t> copy = ReadBytes(dir.File("out/COPY.EXE"));
  ASSERT_EQ(copy.size(), game.size());
  EXPECT_EQ(SitesOf(KeldraSites, copy, AnchorAt), Written(KeldraSites, 5, 0xC8));
  EXPECT_EQ(WithSitesOf(KeldraSites, copy, game, AnchorAt), game);
#else
  GTEST_SKIP() << "the DOS tests' runner is not built here";
#endif
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebBigZip, testing::Values("chromium", "firefox"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Browsers, WebZip, testing::Values("chromium", "firefox", "webkit"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
