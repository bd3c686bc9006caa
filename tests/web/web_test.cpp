// The web page in real browsers: Chromium, where the page works on the
// game's folder (a directory of the origin's private file system stands in
// for the one a player picks: the same kind of handle, through the same
// code; or a real folder dropped on the page), and Firefox and WebKit
// (Safari's engine), where it works on a copy of the picked file and
// offers the patched one for download. Screens row by row as the terminal
// tests expect them, the file byte for byte, and no request made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/scenarios.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"
#include "tests/web/browser_run.h"

using namespace expected;

namespace {

const uint32_t AnchorAt = 5000;

const Game& Keldra = KeldraGame;
const Game& Vansor = VansorGame;

std::vector<uint8_t> GameFile(const Game& game, uint32_t anchor = AnchorAt) {
  return MakeTarget(GameLayout(game.Sites, anchor, 20000));
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// A run of the game's program with the value, its prompt answered with
// key once it shows; how it ended.
BrowserEnding AnsweredRun(BrowserRun& browser, const std::string& game, const std::string& value,
                          const std::string& key) {
  browser.Run(game, value);
  browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
  browser.Press(key);
  return browser.Finish();
}

// The browsers the page runs in: Chromium works on the game's folder, the
// others on a copy of the picked file, which they offer for download.
class WebPage : public testing::TestWithParam<std::string> {
 protected:
  bool Chromium() const { return GetParam() == "chromium"; }

  // Gives the page the game's file: in Chromium a folder that holds it
  // (or no file), served; elsewhere through the file input, from disk.
  void Give(BrowserRun& browser, const std::string& name, const std::vector<uint8_t>& bytes) {
    browser.Open(Chromium());
    if (Chromium()) {
      std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"README.TXT", {'h', 'i'}}};
      if (!bytes.empty()) files.push_back({name, bytes});
      browser.Folder(files);
    } else if (!bytes.empty()) {
      browser.File(name, bytes);
    }
    ASSERT_EQ(browser.Error(), "");
  }

  // The result in words of the game's file, in view at 1280 by 800 after
  // every run, and the download a player saves: only of a copy that the
  // run wrote, under the name the file was picked by.
  BrowserDownload ExpectResult(BrowserRun& browser, const BrowserEnding& ending, const std::string& name,
                               bool written) {
    EXPECT_TRUE(ending.InView) << "the result lies outside the view";
    const BrowserDownload download = browser.Download();
    if (!written) {
      EXPECT_TRUE(StartsWith(ending.Outcome, "Nothing was written")) << ending.Outcome;
      EXPECT_FALSE(download.Offered) << download.Name;
    } else if (Chromium()) {
      EXPECT_TRUE(StartsWith(ending.Outcome, name + " in the folder ")) << ending.Outcome;
      EXPECT_NE(ending.Outcome.find(" was written"), std::string::npos) << ending.Outcome;
      EXPECT_FALSE(download.Offered);
    } else {
      EXPECT_TRUE(StartsWith(ending.Outcome, "Your " + name + " is not changed yet")) << ending.Outcome;
      EXPECT_TRUE(download.Offered);
      EXPECT_TRUE(download.InView);
      EXPECT_EQ(download.Name, name);
      // Where to put it, and what to do when the browser saved it under
      // another name, in no one browser's form of that name.
      EXPECT_NE(download.Words.find("in the place of the " + name + " there"), std::string::npos) << download.Words;
      EXPECT_NE(download.Words.find("rename it " + name + " then"), std::string::npos) << download.Words;
      EXPECT_EQ(download.Words.find("(1)"), std::string::npos) << download.Words;
    }
    return download;
  }

  // Plays a scenario: gives the page its file (or none), runs the program
  // once for each value (the earlier ones answered y) and checks the last
  // run's ending, the result, and the file as the folder or the download
  // holds it.
  void Play(BrowserRun& browser, const Scenario& s) {
    SCOPED_TRACE(s.Name);
    const TargetProfile& p = s.Program.Profile;
    const TargetLayout layout = LayoutOf(s, AnchorAt, 20000);
    const std::vector<uint8_t> file = s.File == FileIs::Missing ? std::vector<uint8_t>{} : MakeTarget(layout);
    const std::string name = NameOfFile(s);
    if (file.empty() && s.Key == Answer::None) {
      browser.Open(false);
    } else {
      Give(browser, name, file);
    }
    ASSERT_NE(s.Key, Answer::CtrlC) << "the page's Ctrl-C is its break";
    const char* key = s.Key == Answer::Yes ? "y" : s.Key == Answer::No ? "n" : "Control+c";
    BrowserEnding ending;
    std::vector<std::string> values = s.Earlier;
    values.push_back(s.Value);
    for (const std::string& value : values) {
      const bool last = &value == &values.back();
      browser.Run(s.Program.Name, value);
      if (s.Key != Answer::None) {
        const BrowserScreen prompt = browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
        EXPECT_EQ(prompt.Rows, WithoutTrailingBlanks(Then(Warning(p), {}))) << value;
        EXPECT_EQ(prompt.Column, 65) << value;
        EXPECT_TRUE(prompt.Keys) << value;
        browser.Press(last ? key : "y");
      }
      ending = browser.Finish();
      ASSERT_EQ(browser.Error(), "") << value;
    }
    const int status = StatusOf(s.Ends);
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(ScreenOf(s.Ends, p, Dots(layout.Size, 8))));
    EXPECT_FALSE(ending.Screen.Keys);
    EXPECT_EQ(ending.Status, status) << ending.Words;
    EXPECT_NE(ending.Words.find("Exit status " + std::to_string(status) + ": "), std::string::npos)
        << ending.Words;
    const BrowserDownload download = ExpectResult(browser, ending, name, s.After == Left::Written);
    // The game's file as the run left it: the folder's, or the copy saved.
    std::vector<uint8_t> bytes = download.Bytes;
    bool there = download.Offered;
    if (Chromium()) std::tie(there, bytes) = browser.Read(name);
    // A copy is offered only when the run wrote it.
    if (file.empty() || (s.After == Left::AsItWas && !Chromium())) {
      EXPECT_FALSE(there);
    } else {
      ASSERT_TRUE(there);
      EXPECT_EQ(WrongInFile(s, file, bytes, AnchorOf(s, AnchorAt)), "");
    }
    const auto [known, requests] = browser.Requests();
    if (known) EXPECT_EQ(requests, std::vector<std::string>{});
  }
};

// The module's room for the value, its terminating NUL aside.
const size_t TailRoom = 1023;

}  // namespace

TEST_P(WebPage, RunsAsTheProgramsDo) {
  std::vector<Scenario> scenarios;
  for (const Scenario& s : Scenarios()) {
    if ((s.Runs & Web) != 0) scenarios.push_back(s);
  }
  // A value the module's room holds whole is read; one it would cut is no
  // value at all, as a cut DOS command tail.
  scenarios.push_back({.Name = "a value that just fits", .Program = Keldra,
                       .Value = std::string(TailRoom - 2, ' ') + "10", .Key = Answer::No,
                       .Ends = Ending::Cancelled});
  scenarios.push_back({.Name = "a value one byte too long", .Program = Keldra, .File = FileIs::Missing,
                       .Value = std::string(TailRoom - 1, ' ') + "10", .Key = Answer::None,
                       .Ends = Ending::Syntax});
  BrowserRun browser(GetParam());
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.Anchor);
    Play(browser, s);
  }
}

// A run that writes nothing offers nothing, even after one that did, and
// never another game's file: patch RB.EXE, run again and cancel, then the
// other game, whose file is not there.
TEST_P(WebPage, OffersOnlyWhatTheRunWrote) {
  const TargetProfile& k = KeldraProfile;
  const std::vector<uint8_t> game = GameFile(Keldra);
  BrowserRun browser(GetParam());
  Give(browser, "rb.exe", game);
  struct Step {
    const char* Program;
    const char* Key;
    Rows Screen;
    bool Written;
  } steps[] = {
      {"keldra", "y", PatchedScreen(k), true},
      {"keldra", "n", CancelledScreen(k), false},
      {"vansor", "y", MissingScreen(VansorProfile), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Program + std::string(" ") + step.Key);
    const BrowserEnding ending = AnsweredRun(browser, step.Program, "5", step.Key);
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(step.Screen));
    ExpectResult(browser, ending, "rb.exe", step.Written);
  }
}

// Before a run the page says what it still needs, and shows no screen;
// once a folder or file is given, it says which it works on, and, when
// another is given, what it works on instead of.
TEST_P(WebPage, SaysWhatItWorksOnAndWhatIsMissing) {
  ScratchDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("RB.EXE"), GameFile(Keldra)));
  ASSERT_TRUE(WriteBytes(dir.File("rb.exe"), GameFile(Keldra)));
  const std::string folder = dir.Path().substr(dir.Path().rfind('/') + 1);
  const std::string there = Chromium() ? "the game's folder" : "the game's file";
  const std::string copy = "the file rb.exe (20,000 bytes), as a copy in memory";
  BrowserRun browser(GetParam());
  browser.Open(false);
  EXPECT_EQ(browser.Text("screen"), "(hidden)");
  EXPECT_EQ(browser.Text("missing"), "Still needed: the dead zone value and " + there + ".");
  AnsweredRun(browser, "keldra", "5", "n");
  EXPECT_EQ(browser.Text("missing"), "Still needed: " + there + ".");
  if (Chromium()) {
    browser.Drop(dir.Path());
    EXPECT_EQ(browser.Text("source"), "The page works on the folder " + folder + ", in place.");
    browser.FileAt(dir.File("rb.exe"));
    EXPECT_EQ(browser.Text("source"),
              "The page works on " + copy + ", instead of the folder " + folder + ", in place.");
  } else {
    browser.FileAt(dir.File("RB.EXE"));
    browser.FileAt(dir.File("rb.exe"));
    EXPECT_EQ(browser.Text("source"), "The page works on " + copy +
                                          ", instead of the file RB.EXE (20,000 bytes), as a copy in memory.");
    browser.FileAt(dir.File("rb.exe"));
    EXPECT_EQ(browser.Text("source"), "The page works on " + copy + ", instead of the one given before.");
  }
  EXPECT_EQ(browser.Text("missing"), "");
  EXPECT_EQ(browser.Error(), "");
}

// A file of 2 GiB or more is no game of these: the page takes its size
// from the file, reads none of it, and writes nothing, in a folder (a real
// one, dropped on the page) as on a copy. A sparse file: it takes no room.
TEST_P(WebPage, AFileOf2GiBIsRefusedUnread) {
  ScratchDir dir;
  const std::string path = dir.File("RB.EXE");
  ASSERT_TRUE(WriteBytes(path, GameFile(Keldra)));
  ASSERT_EQ(truncate(path.c_str(), off_t{1} << 31), 0);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  BrowserRun browser(GetParam());
  browser.Open(false);
  if (Chromium()) {
    browser.Drop(dir.Path());
  } else {
    browser.FileAt(path);
  }
  const BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
  ASSERT_EQ(browser.Error(), "");
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(RefusedScreen(KeldraProfile, 0)));
  EXPECT_EQ(ending.Status, 0) << ending.Words << " " << ending.Report;
  EXPECT_LT(browser.Value("window.page.bytesRead"), 1 << 20);
  ExpectResult(browser, ending, "RB.EXE", false);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_blocks, before.st_blocks);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
}

// Ctrl-C pressed right after the answer, on a small file in a folder and
// while a large one is opened and scanned: the run ends with ^C where it
// stood and 255, and the file is whole, patched or as it was. (A small
// file's copy in memory is patched without a turn of the browser's event
// loop after the answer, so the key comes after the run's end there.)
TEST_P(WebPage, CtrlCAfterTheAnswerEndsTheRun) {
  const Rows patched = WithoutTrailingBlanks(PatchedScreen(KeldraProfile));
  BrowserRun browser(GetParam());
  for (const uint32_t size : {20000u, 16u << 20}) {
    if (size < (1u << 20) && !Chromium()) continue;
    SCOPED_TRACE(size);
    const std::vector<uint8_t> game = MakeTarget(GameLayout(KeldraSites, AnchorAt, size));
    Give(browser, "RB.EXE", game);
    browser.Run("keldra", "5");
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    browser.Press("y");
    browser.Press("Control+c");
    const BrowserEnding ending = browser.Finish();
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Status, 255) << ending.Words;
    // The screen up to where the run stood, then ^C.
    const std::vector<std::string>& rows = ending.Screen.Rows;
    const auto broken = std::find_if(rows.begin(), rows.end(),
                                     [](const std::string& row) { return row.find("^C") != std::string::npos; });
    ASSERT_NE(broken, rows.end());
    const size_t at = static_cast<size_t>(broken - rows.begin());
    EXPECT_TRUE(std::equal(rows.begin(), broken, patched.begin())) << *broken;
    EXPECT_EQ(broken->substr(0, broken->size() - 2), patched[at].substr(0, broken->size() - 2));
    std::vector<uint8_t> bytes = game;
    if (Chromium()) {
      bytes = browser.Read("RB.EXE").second;
    } else if (const BrowserDownload download = browser.Download(); download.Offered) {
      bytes = download.Bytes;
    }
    ASSERT_EQ(bytes.size(), game.size());
    const bool whole = SitesOf(KeldraSites, bytes, AnchorAt) == Written(KeldraSites, 5, 0xC8);
    EXPECT_TRUE(bytes == game || (whole && WithSitesOf(KeldraSites, bytes, game, AnchorAt) == game));
  }
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebPage, testing::Values("chromium", "firefox", "webkit"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A phone and a tablet with only their touch screens and no folder
// picker, as on Android and iOS: the page's own keys answer the prompt, as
// the keyboard's do, and the screen's 80 columns fit the width with no
// sideways scroll.
TEST(WebTouch, ThePagesKeysAnswerThePromptAndTheScreenFits) {
  const TargetProfile& k = KeldraProfile;
  const std::vector<uint8_t> game = GameFile(Keldra);
  struct Tap {
    const char* Key;
    Rows Screen;
    int Status;
    bool Written;
  } taps[] = {
      {"y", PatchedScreen(k), 0, true},
      {"n", CancelledScreen(k), 0, false},
      {"break", BrokenAtThePromptScreen(k), 255, false},
  };
  const std::pair<int, int> screens[] = {{390, 844}, {820, 1180}, {320, 640}};
  BrowserRun browser("chromium");
  for (const auto& [width, height] : screens) {
    for (const Tap& tap : taps) {
      SCOPED_TRACE(std::to_string(width) + " by " + std::to_string(height) + ", " + tap.Key);
      browser.Open(false, "delete window.showDirectoryPicker;", width, height);
      browser.File("RB.EXE", game);
      browser.Run("keldra", "5");
      const BrowserScreen prompt = browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
      EXPECT_TRUE(prompt.Keys);
      const BrowserLayout layout = browser.Layout();
      EXPECT_LE(layout.PageWidth, layout.ViewWidth);
      EXPECT_EQ(layout.ViewWidth, width);
      EXPECT_GE(layout.Left, 0);
      EXPECT_LE(layout.Right, layout.ViewWidth);
      browser.Tap(tap.Key);
      const BrowserEnding ending = browser.Finish();
      ASSERT_EQ(browser.Error(), "");
      EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(tap.Screen));
      EXPECT_FALSE(ending.Screen.Keys);
      EXPECT_EQ(ending.Status, tap.Status);
      EXPECT_TRUE(ending.InView);
      const BrowserDownload download = browser.Download();
      EXPECT_EQ(download.Offered, tap.Written);
      if (tap.Written) {
        EXPECT_EQ(SitesOf(KeldraSites, download.Bytes, AnchorAt), Written(KeldraSites, 5, 0xC8));
      }
    }
  }
}

// A real folder on the disk, dragged onto the page, is worked on in place:
// the file there is patched, and the page says it was written.
TEST(WebFolder, ADroppedFolderIsPatchedInPlace) {
  ScratchDir dir;
  const std::vector<uint8_t> game = GameFile(Keldra);
  ASSERT_TRUE(WriteBytes(dir.File("RB.EXE"), game));
  BrowserRun browser("chromium");
  browser.Open(false);
  browser.Drop(dir.Path());
  const BrowserEnding ending = AnsweredRun(browser, "keldra", "31", "y");
  ASSERT_EQ(browser.Error(), "");
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  const std::string folder = dir.Path().substr(dir.Path().rfind('/') + 1);
  EXPECT_TRUE(StartsWith(ending.Outcome, "RB.EXE in the folder " + folder + " was written")) << ending.Outcome;
  EXPECT_FALSE(browser.Download().Offered);
  const std::vector<uint8_t> after = ReadBytes(dir.File("RB.EXE"));
  ASSERT_EQ(after.size(), game.size());
  EXPECT_EQ(SitesOf(KeldraSites, after, AnchorAt), Written(KeldraSites, 31, 0xC8));
  EXPECT_EQ(WithSitesOf(KeldraSites, after, game, AnchorAt), game);
}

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

// The browser's error of that name at the page's first read of the file
// (the test's own read of it afterwards goes through), or at its write.
std::string ThrownAtTheOpen(const std::string& name) {
  return "const getFile = FileSystemFileHandle.prototype.getFile; let reads = 0;"
         "FileSystemFileHandle.prototype.getFile = async function () {"
         "  if (++reads === 1) throw new DOMException('refused', '" + name + "');"
         "  return getFile.call(this);"
         "};";
}
std::string ThrownAtTheWrite(const std::string& name) {
  return std::string(KeepCreateWritable) +
         "FileSystemFileHandle.prototype.createWritable = async function (options) {"
         "  if (options && options.keepExistingData) throw new DOMException('refused', '" + name + "');"
         "  return createWritable.call(this, options);"
         "};";
}

// The errors a browser's file system gives, and the failure code each
// stands for in the page (one it does not name is any other failure).
const struct {
  const char* Name;
  int Code;
} BrowserErrors[] = {
    {"NotAllowedError", 5},  {"SecurityError", 5},          {"TypeMismatchError", 5},
    {"NotFoundError", 2},    {"NoModificationAllowedError", 33}, {"QuotaExceededError", 101},
    {"NotReadableError", 162}, {"UnknownError", 241},
};

}  // namespace

// In a folder: what the browser refuses or changes ends the run as on
// the other platforms, and the file is whole or as it was; each error of
// the browser's, at the open or at the write, with its own code.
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
  std::vector<Fault> faults = {
      {"no write permission", DeniedPermission, UpToTheOpen(k), 5, "005", game},
      {"write refused", std::string(KeepCreateWritable) + RefusedWrite,
       Plus(UpToTheScan(k), {"  RB.EXE Is Unchanged"}), 5, "005", game},
      {"replaced after the scan", std::string(KeepCreateWritable) + ReplacedAfterTheScan, RefusedRows(k), 0, nullptr,
       {1, 2, 3}},
  };
  std::vector<std::string> codes;
  for (const auto& error : BrowserErrors) {
    char code[4];
    snprintf(code, sizeof code, "%03d", error.Code);
    codes.push_back(code);
  }
  for (size_t i = 0; i < codes.size(); i++) {
    const auto& error = BrowserErrors[i];
    faults.push_back({error.Name, ThrownAtTheOpen(error.Name), UpToTheOpen(k), error.Code, codes[i].c_str(), game});
    faults.push_back({error.Name, ThrownAtTheWrite(error.Name), Plus(UpToTheScan(k), {"  RB.EXE Is Unchanged"}),
                      error.Code, codes[i].c_str(), game});
  }
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.Name + std::string(f.Wrap.find("getFile") != std::string::npos ? " at the open" : ""));
    browser.Open(true, f.Wrap);
    browser.Folder({{"RB.EXE", game}});
    const BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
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

// A folder whose entries differ from the game's file name only in case:
// the page takes the first of them in the order of their names, as the
// other platforms do, and leaves the others as they were.
TEST(WebFolder, OfNamesThatDifferInCaseTheFirstInNameOrderIsPatched) {
  BrowserRun browser("chromium");
  const std::vector<uint8_t> game = GameFile(Keldra);
  browser.Open(true);
  browser.Folder({{"rb.exe", game}, {"rB.EXE", game}, {"Rb.exe", game}});
  const BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
  ASSERT_EQ(browser.Error(), "");
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  EXPECT_EQ(SitesOf(KeldraSites, browser.Read("Rb.exe").second, AnchorAt), Written(KeldraSites, 5, 0xC8));
  EXPECT_EQ(browser.Read("rb.exe").second, game);
  EXPECT_EQ(browser.Read("rB.EXE").second, game);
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
