// The web page in real browsers: Chromium, where the page works on the
// game's folder (a directory of the origin's private file system stands in
// for the one a player picks: the same kind of handle, through the same
// code), and Firefox, where it works on a copy of the picked file and
// offers the patched one for download. Screens row by row as the terminal
// tests expect them, the file byte for byte, and no request made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/fixture/fixture.h"
#include "tests/support.h"
#include "tests/web/browser_run.h"

using namespace expected;

namespace {

const uint32_t AnchorAt = 5000;

const Game& Keldra = KeldraGame;
const Game& Vansor = VansorGame;

// What a run leaves the game's file as.
enum class Outcome { Unchanged, Patched, NoFile };

struct Case {
  const char* Name;
  const Game& Program;
  std::vector<uint8_t> File;      // the file given, empty for none
  std::string FileName;
  std::vector<std::string> Values;  // one run each; the prompt answered with Key
  const char* Key;                  // nullptr: no prompt
  Rows After;                       // below the banner, or the whole screen
  bool WholeScreen;
  int Status;
  Outcome Left;
  int Value;                        // the dead zone the file ends with, when patched
};

class WebPage : public testing::TestWithParam<std::string> {
 protected:
  bool Chromium() const { return GetParam() == "chromium"; }

  // Gives the page the game's file: in Chromium a folder that holds it
  // (or no file), served; in Firefox through the file input, from disk.
  void Give(BrowserRun& browser, const std::string& name, const std::vector<uint8_t>& bytes,
            const std::string& wrap = "") {
    browser.Open(Chromium(), wrap);
    if (Chromium()) {
      std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"README.TXT", {'h', 'i'}}};
      if (!bytes.empty()) files.push_back({name, bytes});
      browser.Folder(files);
    } else if (!bytes.empty()) {
      browser.File(name, bytes);
    }
    ASSERT_EQ(browser.Error(), "");
  }

  void RunCase(BrowserRun& browser, const Case& c) {
    SCOPED_TRACE(c.Name);
    if (c.File.empty() && c.Key == nullptr) {
      browser.Open(false);
    } else {
      Give(browser, c.FileName, c.File);
    }
    BrowserEnding ending;
    for (const std::string& value : c.Values) {
      browser.Run(c.Program.Name, value);
      if (c.Key != nullptr) {
        const BrowserScreen prompt = browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
        EXPECT_EQ(prompt.Rows, WithoutTrailingBlanks(Then(Warning(c.Program.Profile), {}))) << value;
        EXPECT_EQ(prompt.Column, 65) << value;
        browser.Press(c.Key);
      }
      ending = browser.Finish();
      ASSERT_EQ(browser.Error(), "") << value;
    }
    const Rows rows = c.WholeScreen ? Then(c.After, {}) : Then(Banner(c.Program.Profile), c.After);
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(rows));
    EXPECT_EQ(ending.Status, c.Status) << ending.Words;
    EXPECT_NE(ending.Words.find("Exit status " + std::to_string(c.Status) + ": "), std::string::npos)
        << ending.Words;
    const auto [there, bytes] = browser.Read(c.FileName);
    switch (c.Left) {
      case Outcome::Patched:
        ASSERT_TRUE(there);
        ASSERT_EQ(bytes.size(), c.File.size());
        EXPECT_EQ(SitesOf(c.Program.Sites, bytes, AnchorAt), Written(c.Program.Sites, c.Value, 0xC8));
        EXPECT_EQ(WithSitesOf(c.Program.Sites, bytes, c.File, AnchorAt), c.File);
        break;
      case Outcome::Unchanged:
        // Firefox offers no download for a run that did not patch.
        if (Chromium()) {
          EXPECT_EQ(bytes, c.File);
        } else {
          EXPECT_FALSE(there);
        }
        break;
      case Outcome::NoFile:
        EXPECT_FALSE(there);
        break;
    }
    EXPECT_EQ(browser.Requests(), std::vector<std::string>{});
  }
};

std::vector<uint8_t> GameFile(const Game& game) {
  return MakeTarget(GameLayout(game.Sites, AnchorAt, 20000));
}


}  // namespace

TEST_P(WebPage, RunsAsTheProgramsDo) {
  const TargetProfile& k = KeldraProfile;
  const TargetProfile& v = VansorProfile;
  const std::vector<Case> cases = {
      {"patch", Keldra, GameFile(Keldra), "RB.EXE", {"5"}, "y", PatchedRows(k), false, 0, Outcome::Patched, 5},
      {"patch again with another value", Keldra, GameFile(Keldra), "RB.EXE", {"5", "$14"}, "y", PatchedRows(k),
       false, 0, Outcome::Patched, 20},
      {"restore", Vansor, GameFile(Vansor), "ap.exe", {"12", "0"}, "y", RestoredRows(v), false, 0,
       Outcome::Patched, 0},
      {"cancel at the prompt", Keldra, GameFile(Keldra), "RB.EXE", {"5"}, "n",
       CancelledScreen(k), true, 0, Outcome::Unchanged, 0},
      {"Ctrl-C at the prompt", Vansor, GameFile(Vansor), "AP.EXE", {"5"}, "Control+c",
       BrokenAtThePromptScreen(v), true, 255, Outcome::Unchanged, 0},
      {"no file", Keldra, {}, "RB.EXE", {"5"}, "y",
       MissingRows(k), false, 0, Outcome::NoFile, 0},
      {"the other game's file", Keldra, GameFile(Vansor), "RB.EXE", {"5"}, "y", RefusedRows(k), false, 0,
       Outcome::Unchanged, 0},
      {"another release", Vansor, MakeTarget(FourSignaturesAt(AnchorAt, 20000)), "AP.EXE", {"5"}, "y",
       RefusedRows(v), false, 0, Outcome::Unchanged, 0},
      {"no value", Keldra, {}, "RB.EXE", {""}, nullptr, SyntaxError(k), false, 0, Outcome::NoFile, 0},
      {"33", Vansor, {}, "AP.EXE", {"33"}, nullptr, SyntaxError(v), false, 0, Outcome::NoFile, 0},
      {"$21", Keldra, {}, "RB.EXE", {"$21"}, nullptr, SyntaxError(k), false, 0, Outcome::NoFile, 0},
      {"text", Vansor, {}, "AP.EXE", {"five"}, nullptr, SyntaxError(v), false, 0, Outcome::NoFile, 0},
  };
  BrowserRun browser(GetParam());
  for (const Case& c : cases) RunCase(browser, c);
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebPage, testing::Values("chromium", "firefox"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

namespace {

// The browser's answers stood in for, by script in the page before its
// own: a folder whose file may not be written, a write refused, the file
// replaced after the scan.
const char DeniedPermission[] =
    "FileSystemHandle.prototype.queryPermission = async () => 'denied';"
    "FileSystemHandle.prototype.requestPermission = async () => 'denied';";
const char RefusedWrite[] =
    "FileSystemFileHandle.prototype.createWritable = async function (options) {"
    "  if (options && options.keepExistingData) throw new DOMException('refused', 'NotAllowedError');"
    "  return createWritable.call(this, options);"
    "};";
// The fourth look into the folder is the one just before the write: the
// file is replaced with other bytes first.
const char ReplacedAfterTheScan[] =
    "const entries = FileSystemDirectoryHandle.prototype.entries;"
    "let looks = 0;"
    "FileSystemDirectoryHandle.prototype.entries = async function* () {"
    "  if (++looks === 4) {"
    "    const stream = await createWritable.call(await this.getFileHandle('RB.EXE'));"
    "    await stream.write(new Uint8Array([1, 2, 3]));"
    "    await stream.close();"
    "  }"
    "  yield* entries.call(this);"
    "};";
const char KeepCreateWritable[] = "const createWritable = FileSystemFileHandle.prototype.createWritable;";

}  // namespace

// In a folder: what the browser refuses or changes ends the run as on
// the other platforms, and the file is whole or as it was.
TEST(WebFolder, RefusalsAndChangesLeaveTheFileWholeOrAsItWas) {
  BrowserRun browser("chromium");
  const std::vector<uint8_t> game = GameFile(Keldra);
  const TargetProfile& k = KeldraProfile;
  struct Fault {
    const char* Name;
    std::string Wrap;
    Rows After;
    int Status;
    const char* Report;
    std::vector<uint8_t> File;
  };
  const Fault faults[] = {
      {"no write permission", DeniedPermission, UpToTheOpen(k), 5, "005", game},
      {"write refused", std::string(KeepCreateWritable) + RefusedWrite,
       Plus(UpToTheScan(k), {"  RB.EXE Is Unchanged"}), 5, "005", game},
      {"replaced after the scan", std::string(KeepCreateWritable) + ReplacedAfterTheScan, RefusedRows(k), 0, nullptr,
       {1, 2, 3}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.Name);
    browser.Open(true, f.Wrap);
    browser.Folder({{"RB.EXE", game}});
    browser.Run("keldra", "5");
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    browser.Press("y");
    const BrowserEnding ending = browser.Finish();
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(Then(Banner(k), f.After)));
    EXPECT_EQ(ending.Status, f.Status);
    if (f.Report != nullptr) {
      EXPECT_TRUE(IsReport(ending.Report, f.Report, "[0-9A-F]{4}", "")) << ending.Report;
    } else {
      EXPECT_EQ(ending.Report, "");
    }
    EXPECT_EQ(browser.Read("RB.EXE").second, f.File);
  }
}

// The tab closed at once after the key, while the file is opened and
// scanned, and once the scan is done, around the write: the file is
// whole, patched or as it was, never part of either.
TEST(WebFolder, TabClosedLeavesTheFileWholeOrAsItWas) {
  BrowserRun browser("chromium");
  const std::vector<uint8_t> game = MakeTarget(GameLayout(KeldraSites, AnchorAt, 16 << 20));
  for (const bool scanned : {false, true}) {
    SCOPED_TRACE(scanned ? "once the scan is done" : "at once after the key");
    browser.Open(true);
    browser.Folder({{"RB.EXE", game}});
    browser.Run("keldra", "5");
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    browser.Press("y");
    if (scanned) browser.WaitFor(9, Locating(39));
    browser.Close();
    browser.Open(true);
    const auto [there, bytes] = browser.Read("RB.EXE");
    ASSERT_TRUE(there);
    ASSERT_EQ(bytes.size(), game.size());
    const bool patched = SitesOf(KeldraSites, bytes, AnchorAt) == Written(KeldraSites, 5, 0xC8);
    EXPECT_TRUE(bytes == game || (patched && WithSitesOf(KeldraSites, bytes, game, AnchorAt) == game));
  }
}
