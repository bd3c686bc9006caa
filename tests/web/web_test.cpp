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
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/scenarios.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"
#include "tests/web/browser_run.h"
#include "tests/web/web_support.h"

using namespace expected;

namespace {

// A control a finger can hit: 44 by 44 CSS pixels at least.
const double Fingertip = 44;

// The elements a selector finds, each at least a fingertip wide and high;
// the first that is not, in words.
std::string SmallerThanAFingertip(BrowserRun& browser, const std::string& selector) {
  const std::vector<BrowserBox> boxes = browser.Boxes(selector);
  if (boxes.empty()) return selector + " shows nothing";
  for (size_t i = 0; i < boxes.size(); i++) {
    if (boxes[i].Width < Fingertip || boxes[i].Height < Fingertip) {
      return selector + " #" + std::to_string(i + 1) + " is " + std::to_string(boxes[i].Width) + " by " +
             std::to_string(boxes[i].Height);
    }
  }
  return "";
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
    return ExpectResult(browser, ending, name, written, !Chromium());
  }
  BrowserDownload ExpectResult(BrowserRun& browser, const BrowserEnding& ending, const std::string& name,
                               bool written, bool asCopy) {
    EXPECT_TRUE(ending.InView) << "the result lies outside the view";
    const BrowserDownload download = browser.Download();
    if (!written) {
      EXPECT_TRUE(StartsWith(ending.Outcome, "Nothing was written")) << ending.Outcome;
      EXPECT_FALSE(download.Offered) << download.Name;
    } else if (!asCopy) {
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
    const std::vector<uint8_t> file = s.File == FileIs::Absent ? std::vector<uint8_t>{} : MakeTarget(layout);
    const std::string name = NameOfFile(s);
    if (file.empty() && s.Key == Answer::None) {
      browser.Open(false);
    } else {
      Give(browser, name, file);
    }
    ASSERT_EQ(CannotPlay(Web, s), "");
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
    const BrowserDownload download = ExpectResult(browser, ending, name, s.After == Left::Rewritten);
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
  scenarios.push_back({.Name = "a value one byte too long", .Program = Keldra, .File = FileIs::Absent,
                       .Value = std::string(TailRoom - 1, ' ') + "10", .Key = Answer::None,
                       .Ends = Ending::Syntax});
  BrowserRun browser(GetParam());
  for (const Scenario& s : scenarios) Play(browser, s);
}

// A run that writes nothing offers nothing, even after one that did, and
// never another game's file: patch RB.EXE, patch it again, run again and
// cancel, then the other game, whose file is not there.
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
      // A copy is made afresh from the file for each run, and the file
      // still holds the game's bytes; a folder's file holds the patch.
      {"keldra", "y", PatchedScreen(k), !Chromium()},
      {"keldra", "n", CancelledScreen(k), false},
      {"vansor", "y", CantFindScreen(VansorProfile), false},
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
  // With a mouse, the page says that a folder or file may be dropped on it.
  EXPECT_FALSE(browser.Boxes(".drop-hint").empty());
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
    browser.Press(std::vector<std::string>{"y", "Control+c"});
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

// The patched copy saved and put in the place of the file the player
// picked, then the same file picked again and patched with another value:
// the second run works on the file as it is now. Chromium (as on a phone,
// with no folder picker) and WebKit read a picked file only as it was
// picked: a run on it once it has changed is not started, and the page
// says to pick it again, which then works; Firefox reads it afresh.
TEST_P(WebPage, APickedFileChangedOnTheDiskIsPickedAgain) {
  ScratchDir dir;
  const std::string path = dir.File("RB.EXE");
  ASSERT_TRUE(WriteBytes(path, GameFile(Keldra)));
  BrowserRun browser(GetParam());
  if (Chromium()) {
    OpenOnATouchScreen(browser, 390, 844);
  } else {
    browser.Open(false);
  }
  browser.PickAt(path);
  BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
  const BrowserDownload first = browser.Download();
  ASSERT_EQ(browser.Error(), "");
  ASSERT_TRUE(first.Offered);
  ASSERT_TRUE(WriteBytes(path, first.Bytes));

  const bool readsAfresh = GetParam() == "firefox";
  browser.Run("keldra", "20");
  if (readsAfresh) {
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    browser.Press("y");
  }
  ending = browser.Finish();
  ASSERT_EQ(browser.Error(), "");
  if (readsAfresh) {
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
    EXPECT_EQ(SitesOf(KeldraSites, browser.Download().Bytes, AnchorAt), Written(KeldraSites, 20, 0xFF));
  } else {
    EXPECT_EQ(ending.Status, -1) << "a run was started on a file the browser no longer reads";
    EXPECT_EQ(ending.Outcome, "Nothing was run: the browser no longer reads the file RB.EXE as it was picked, "
                              "since it has changed on your disk (a saved copy put in its place, say). Pick it "
                              "again, then press Run.");
    EXPECT_EQ(browser.InView({"outcome"}), std::vector<bool>{true});
    EXPECT_EQ(browser.Text("missing"), "Still needed: the game's file.");
    EXPECT_FALSE(browser.Download().Offered);
  }

  // Firefox under WebDriver BiDi opens its file chooser once a page: the
  // file is given to the input again as the chooser would.
  if (readsAfresh) {
    browser.FileAt(path);
  } else {
    browser.PickAt(path);
  }
  ending = AnsweredRun(browser, "keldra", "20", "y");
  ASSERT_EQ(browser.Error(), "");
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  EXPECT_EQ(ending.Status, 0) << ending.Words << " " << ending.Report;
  const BrowserDownload second = ExpectResult(browser, ending, "RB.EXE", true, true);
  EXPECT_EQ(second.Bytes, WithSitesOf(KeldraSites, first.Bytes, second.Bytes, AnchorAt));
  EXPECT_EQ(SitesOf(KeldraSites, second.Bytes, AnchorAt), Written(KeldraSites, 20, 0xFF));
}

// Before Run, the page looks for the chosen game's file in what it was
// given, as the program looks: the other game's file is told as that
// game's, with the game to choose; any other name as not the game's file;
// and the name a browser gives a second download of the game's file is
// taken as the game's, its copy offered under the game's name.
TEST_P(WebPage, AWrongFileIsToldBeforeRun) {
  const TargetProfile& k = KeldraProfile;
  const TargetProfile& v = VansorProfile;
  struct Pick {
    const char* Game;
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Words;  // next to Run
    Rows Screen;        // after the run, answered y
    const char* SavedAs;  // nullptr: nothing offered
  } picks[] = {
      {"keldra", "AP.EXE", GameFile(Vansor),
       "Still needed: RB.EXE, the file KELDRA patches: AP.EXE is the file of Aces of the Pacific, which VANSOR "
       "patches; choose that game above.",
       CantFindScreen(k), nullptr},
      {"vansor", "rb.exe", GameFile(Keldra),
       "Still needed: AP.EXE, the file VANSOR patches: rb.exe is the file of Red Baron Mission Builder, which "
       "KELDRA patches; choose that game above.",
       CantFindScreen(v), nullptr},
      {"keldra", "GAME.EXE", GameFile(Keldra),
       "Still needed: RB.EXE, the file KELDRA patches (the page was given GAME.EXE).", CantFindScreen(k), nullptr},
      {"keldra", "RB (1).EXE", GameFile(Keldra),
       "The page takes RB (1).EXE as RB.EXE, the file KELDRA patches, and offers its patched copy as RB.EXE.",
       PatchedScreen(k), "RB.EXE"},
      {"vansor", "ap(2).exe", GameFile(Vansor),
       "The page takes ap(2).exe as AP.EXE, the file VANSOR patches, and offers its patched copy as AP.EXE.",
       PatchedScreen(v), "AP.EXE"},
  };
  BrowserRun browser(GetParam());
  for (const Pick& pick : picks) {
    SCOPED_TRACE(std::string(pick.Game) + " given " + pick.Name);
    browser.Open(false, Chromium() ? "delete window.showDirectoryPicker;" : "");
    browser.Click(std::string("input[name=game][value=") + pick.Game + "]");
    browser.Type("5");
    browser.File(pick.Name, pick.Bytes);
    EXPECT_EQ(browser.Text("missing"), pick.Words);
    browser.Run(pick.Game, "5");
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    browser.Press("y");
    const BrowserEnding ending = browser.Finish();
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(pick.Screen));
    const BrowserDownload download = browser.Download();
    EXPECT_EQ(download.Offered, pick.SavedAs != nullptr);
    if (pick.SavedAs != nullptr) {
      EXPECT_EQ(download.Name, pick.SavedAs);
      EXPECT_TRUE(StartsWith(ending.Outcome, std::string("Your ") + pick.SavedAs + " is not changed yet"))
          << ending.Outcome;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebPage, testing::Values("chromium", "firefox", "webkit"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });


// A phone and a tablet with only their touch screens and no folder
// picker, as on Android and iOS, held upright and sideways: the page's own
// keys answer the prompt, as the keyboard's do, and lie in the view while
// it waits; the screen's 80 columns fit the width with no sideways scroll,
// and where its text is too small to read, a copy of its words below it is
// at the page's own size; Run is in view once the file is picked, the
// result once the run has ended; every control is a fingertip's size; and
// nothing says a file may be dropped.
TEST(WebTouch, ThePagesKeysAnswerThePromptAndTheScreenIsRead) {
  const TargetProfile& k = KeldraProfile;
  const std::vector<uint8_t> game = GameFile(Keldra);
  struct Tap {
    const char* Key;
    const char* File;  // the name the player picked the game's file by
    Rows Screen;
    int Status;
    bool Written;
  } taps[] = {
      {"y", "RB.EXE", PatchedScreen(k), 0, true},
      {"n", "RB.EXE", CancelledScreen(k), 0, false},
      {"break", "RB.EXE", BrokenAtThePromptScreen(k), 255, false},
      {"y", "AP.EXE", CantFindScreen(k), 0, false},
  };
  // Narrower than this, the screen's text is under 12 CSS pixels, and the
  // copy of its words shows.
  const int CopyShowsBelow = 656;
  const std::pair<int, int> screens[] = {{390, 844}, {820, 1180}, {320, 640}, {844, 390}};
  BrowserRun browser("chromium");
  for (const auto& [width, height] : screens) {
    for (const Tap& tap : taps) {
      SCOPED_TRACE(std::to_string(width) + " by " + std::to_string(height) + ", " + tap.Key + " on " + tap.File);
      OpenOnATouchScreen(browser, width, height);
      EXPECT_TRUE(browser.Boxes(".drop-hint").empty());
      browser.File(tap.File, game);
      EXPECT_EQ(browser.InView({"run"}), std::vector<bool>{true});
      for (const char* control : {"fieldset label", "#value", "label[for=file]", "#run"}) {
        EXPECT_EQ(SmallerThanAFingertip(browser, control), "");
      }
      browser.Run("keldra", "5");
      const BrowserScreen prompt = browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
      EXPECT_TRUE(prompt.Keys);
      EXPECT_EQ(browser.InView({"keys"}), std::vector<bool>{true});
      EXPECT_EQ(SmallerThanAFingertip(browser, "#keys button"), "");
      const BrowserLayout layout = browser.Layout();
      EXPECT_LE(layout.PageWidth, layout.ViewWidth);
      EXPECT_EQ(layout.ViewWidth, width);
      EXPECT_GE(layout.Left, 0);
      EXPECT_LE(layout.Right, layout.ViewWidth);
      BrowserCopy copy = browser.Copy();
      EXPECT_EQ(copy.Lines, WordsOf(Then(Warning(k), {})));
      EXPECT_EQ(copy.Shows, width < CopyShowsBelow);
      if (copy.Shows) {
        EXPECT_GE(copy.FontSize, 12);
        EXPECT_FALSE(copy.Cut);
      }
      browser.Tap(tap.Key);
      const BrowserEnding ending = browser.Finish();
      ASSERT_EQ(browser.Error(), "");
      EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(tap.Screen));
      EXPECT_FALSE(ending.Screen.Keys);
      EXPECT_EQ(ending.Status, tap.Status);
      EXPECT_TRUE(ending.InView);
      copy = browser.Copy();
      EXPECT_EQ(copy.Lines, WordsOf(tap.Screen));
      EXPECT_FALSE(copy.Cut && copy.Shows);
      if (tap.Written) EXPECT_EQ(SmallerThanAFingertip(browser, "#download a"), "");
      const BrowserDownload download = browser.Download();
      EXPECT_EQ(download.Offered, tap.Written);
      if (tap.Written) {
        EXPECT_EQ(SitesOf(KeldraSites, download.Bytes, AnchorAt), Written(KeldraSites, 5, 0xC8));
      }
    }
  }
}

// The keyboard at the prompt, in Chromium and Firefox: the keys that
// belong to the browser (moving the focus, scrolling, the function keys,
// its shortcuts) reach no run, and the prompt still waits; the program's
// own keys answer it as on a PC; a key typed before the prompt shows
// answers it; and the page's own keys, reached by Tab, are answered by
// Enter and Space as if clicked.
class WebKeys : public testing::TestWithParam<std::string> {};

TEST_P(WebKeys, TheBrowsersKeysPassAndTheProgramsAnswer) {
  const TargetProfile& k = KeldraProfile;
  struct Keys {
    const char* Name;
    std::vector<std::string> Before;  // pressed once the prompt shows, before the answer
    std::vector<std::string> Answer;  // then these
    Rows Screen;
    int Status;
    bool TypedAhead = false;          // the answer typed before the prompt shows
  } cases[] = {
      {"the browser's keys, then y",
       {"Tab", "Shift+Tab", "Tab", "Tab", "Shift+Tab", "PageDown", "PageUp", "ArrowDown", "ArrowUp", "ArrowLeft",
        "Home", "End", "F1", "F3", "F10", "Control+=", "Control+-", "Control+0", "Control+f", "Alt+ArrowRight",
        "Meta+a", "Shift", "Control", "Alt"},
       {"y"}, PatchedScreen(k), 0},
      {"Escape", {}, {"Escape"}, CancelledScreen(k), 0},
      {"Enter on the program", {}, {"Enter"}, CancelledScreen(k), 0},
      {"Space on the program", {}, {" "}, CancelledScreen(k), 0},
      {"Y", {}, {"Y"}, PatchedScreen(k), 0},
      {"Ctrl-C", {"Tab"}, {"Control+c"}, BrokenAtThePromptScreen(k), 255},
      {"y typed ahead", {}, {"y"}, PatchedScreen(k), 0, true},
      {"Enter on Y: go on", {"Tab"}, {"Enter"}, PatchedScreen(k), 0},
      {"Space on Y: go on", {"Tab"}, {" "}, PatchedScreen(k), 0},
      {"Enter on N: cancel", {"Tab", "Tab"}, {"Enter"}, CancelledScreen(k), 0},
      {"Space on Ctrl-C: stop", {"Tab", "Tab", "Tab"}, {" "}, BrokenAtThePromptScreen(k), 255},
  };
  const std::vector<uint8_t> game = GameFile(Keldra);
  BrowserRun browser(GetParam());
  for (const Keys& c : cases) {
    SCOPED_TRACE(c.Name);
    browser.Open(false);
    browser.File("RB.EXE", game);
    browser.Run("keldra", "5");
    if (c.TypedAhead) {
      for (const std::string& key : c.Answer) browser.Press(key);
    }
    if (!c.TypedAhead) {
      const BrowserScreen prompt = browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
      EXPECT_EQ(prompt.Rows, WithoutTrailingBlanks(Then(Warning(k), {})));
      for (const std::string& key : c.Before) browser.Press(key);
      const BrowserScreen waiting = browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
      EXPECT_EQ(waiting.Rows, prompt.Rows) << "a key of the browser's answered the prompt";
      EXPECT_TRUE(waiting.Keys);
      for (const std::string& key : c.Answer) browser.Press(key);
    }
    const BrowserEnding ending = browser.Finish();
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(c.Screen));
    EXPECT_EQ(ending.Status, c.Status) << ending.Words;
  }
}

// A player with a keyboard alone, from the top of the page: to the game's
// choices, the value, the file (its chooser opened by a key), Run, the
// answer (by the page's own key or the keyboard's y), and the link that
// saves the copy, which a key follows. Chromium here has no folder
// picker, as a browser whose player picks a file.
TEST_P(WebKeys, AKeyboardAloneGoesFromTheChoicesToTheDownload) {
  ScratchDir dir;
  const std::string path = dir.File("RB.EXE");
  ASSERT_TRUE(WriteBytes(path, GameFile(Keldra)));
  const bool chromium = GetParam() == "chromium";
  for (const bool onScreen : {true, false}) {
    SCOPED_TRACE(onScreen ? "answered by the page's key" : "answered by the keyboard");
    BrowserRun browser(GetParam());
    browser.Open(false, chromium ? "delete window.showDirectoryPicker;" : "");
    EXPECT_GE(browser.TabTo("game-keldra"), 1);
    browser.Press("ArrowDown");
    EXPECT_EQ(browser.Focused(), "game-vansor");
    browser.Press("ArrowUp");
    EXPECT_EQ(browser.Focused(), "game-keldra");
    EXPECT_GE(browser.TabTo("value"), 1);
    browser.Press("2");
    browser.Press("0");
    EXPECT_GE(browser.TabTo("file"), 1);
    browser.PickAt(path, "Enter");
    EXPECT_GE(browser.TabTo("run"), 1);
    browser.Press("Enter");
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    if (onScreen) {
      EXPECT_GE(browser.TabTo("key-y"), 1);
      browser.Press("Enter");
    } else {
      browser.Press("y");
    }
    const BrowserEnding ending = browser.Finish();
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
    EXPECT_GE(browser.TabTo("save", "Shift+Tab"), 1);
    const BrowserDownload download = browser.Download("Enter");
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(download.Name, "RB.EXE");
    EXPECT_EQ(SitesOf(KeldraSites, download.Bytes, AnchorAt), Written(KeldraSites, 20, 0xC8));
  }
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebKeys, testing::Values("chromium", "firefox"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

namespace {

// The relative luminance of a colour as CSS computes it ("rgb(r, g, b)"),
// and the contrast of two, as WCAG defines them; -1 for a colour that is
// not one.
double Luminance(const std::string& color) {
  double channel[3];
  if (std::sscanf(color.c_str(), "rgb(%lf, %lf, %lf)", &channel[0], &channel[1], &channel[2]) != 3) return -1;
  for (double& c : channel) {
    c /= 255;
    c = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
}
double Contrast(const std::string& a, const std::string& b) {
  const double x = Luminance(a), y = Luminance(b);
  if (x < 0 || y < 0) return -1;
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

// The system's settings: the page is dark where the system is, light
// where it is light, its text 4.5 times as bright as its ground or more
// in both; and where the system asks for less motion, the result is in
// view the moment the run ends, with no scrolling to watch.
TEST(WebLook, FollowsTheSystemsColoursAndMotion) {
  const std::vector<uint8_t> game = GameFile(Keldra);
  BrowserRun browser("chromium");
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    BrowserOpening opening;
    opening.Dark = dark;
    browser.Open(opening);
    const auto [text, ground] = browser.Colors();
    EXPECT_GE(Contrast(text, ground), 4.5) << text << " on " << ground;
    if (dark) {
      EXPECT_LT(Luminance(ground), 0.05) << ground;
    } else {
      EXPECT_GT(Luminance(ground), 0.8) << ground;
    }
  }
  BrowserOpening phone;
  phone.TouchWidth = 844;
  phone.TouchHeight = 390;
  phone.Wrap = "delete window.showDirectoryPicker;";
  phone.ReducedMotion = true;
  browser.Open(phone);
  browser.File("RB.EXE", game);
  const BrowserEnding ending = AnsweredRun(browser, "keldra", "5", "y");
  EXPECT_EQ(browser.InView({"outcome", "status"}, true), (std::vector<bool>{true, true}));
  EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  ASSERT_EQ(browser.Error(), "");
}

// axe-core, in Chromium at a desktop's size and a phone's, light and
// dark, finds nothing of impact moderate or above: before Run, at the
// prompt, and after each kind of ending. The screen's copy is a log, the
// result a status, as a screen reader hears them.
TEST(WebLook, AxeFindsNothingToMend) {
  struct Ending {
    const char* Name;
    const char* File;
    const char* Value;
    const char* Key;  // nullptr: no prompt
  } endings[] = {
      {"patched", "RB.EXE", "5", "y"},     {"cancelled", "RB.EXE", "5", "n"},
      {"broken", "RB.EXE", "5", "Control+c"}, {"not found", "AP.EXE", "5", "y"},
      {"syntax", "RB.EXE", "x", nullptr},  {"unrecognised", "RB.EXE", "0", "y"},
  };
  const std::vector<uint8_t> game = GameFile(Keldra);
  const std::vector<uint8_t> unrecognised = GameFile(Vansor);
  BrowserRun browser("chromium");
  for (const bool phone : {false, true}) {
    for (const bool dark : {false, true}) {
      for (const Ending& e : endings) {
        SCOPED_TRACE(std::string(phone ? "phone, " : "desktop, ") + (dark ? "dark, " : "light, ") + e.Name);
        BrowserOpening opening;
        opening.Dark = dark;
        if (phone) {
          opening.TouchWidth = 390;
          opening.TouchHeight = 844;
          opening.Wrap = "delete window.showDirectoryPicker;";
        }
        browser.Open(opening);
        if (&e == &endings[0]) EXPECT_EQ(browser.AxeViolations(), std::vector<std::string>{}) << "before a file";
        browser.File(e.File, std::string(e.Name) == "unrecognised" ? unrecognised : game);
        if (&e == &endings[0]) EXPECT_EQ(browser.AxeViolations(), std::vector<std::string>{}) << "before Run";
        browser.Run("keldra", e.Value);
        if (e.Key != nullptr) {
          browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
          if (&e == &endings[0]) EXPECT_EQ(browser.AxeViolations(), std::vector<std::string>{}) << "at the prompt";
          browser.Press(e.Key);
        }
        const BrowserEnding ending = browser.Finish();
        ASSERT_EQ(browser.Error(), "");
        EXPECT_NE(ending.Status, -1);
        EXPECT_EQ(browser.AxeViolations(), std::vector<std::string>{});
        const BrowserCopy copy = browser.Copy();
        EXPECT_EQ(copy.Role, "log");
        EXPECT_EQ(copy.Relevant, "additions");
        EXPECT_EQ(browser.Value("document.getElementById('result').getAttribute('role') === 'status' ? 1 : 0"), 1);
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

// While a run is on, what the page shows is what the run uses: another
// folder dropped at the prompt, another file given to the input, or the
// other game chosen is refused with a word, and the run writes what it
// began with; the page takes other choices again once it has ended. Two
// real folders dropped in Chromium, and two files as a phone gives them.
TEST(WebFolder, TheChoicesHoldWhileARunIsOn) {
  ScratchDir first, second;
  const std::vector<uint8_t> game = GameFile(Keldra);
  const std::vector<uint8_t> other = GameFile(Keldra, AnchorAt + 1000);
  const std::string firstName = first.Path().substr(first.Path().rfind('/') + 1);
  const std::string refused = "A run is on: give the page another folder or file once it has ended.";
  BrowserRun browser("chromium");
  for (const bool folders : {true, false}) {
    SCOPED_TRACE(folders ? "folders dropped" : "files given to the input");
    ASSERT_TRUE(WriteBytes(first.File("RB.EXE"), game));
    ASSERT_TRUE(WriteBytes(second.File("RB.EXE"), other));
    const std::string worksOn = folders ? "The page works on the folder " + firstName + ", in place."
                                        : "The page works on the file RB.EXE (20,000 bytes), as a copy in memory.";
    if (folders) {
      browser.Open(false);
      browser.Drop(first.Path());
    } else {
      OpenOnATouchScreen(browser, 390, 844);
      browser.FileAt(first.File("RB.EXE"));
    }
    browser.Run("keldra", "5");
    browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
    if (folders) {
      browser.Drop(second.Path(), false);
    } else {
      browser.FileAt(second.File("RB.EXE"));
    }
    browser.Click("input[name=game][value=vansor]");
    EXPECT_EQ(browser.Text("source"), worksOn + " " + refused);
    EXPECT_EQ(browser.Value("document.querySelector('input[value=keldra]').checked ? 1 : 0"), 1);
    EXPECT_EQ(browser.Value("document.getElementById('value').disabled ? 1 : 0"), 1);
    browser.Press("y");
    const BrowserEnding ending = browser.Finish();
    ASSERT_EQ(browser.Error(), "");
    EXPECT_EQ(ending.Screen.Rows, WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
    EXPECT_EQ(browser.Text("source"), worksOn);
    const std::vector<uint8_t> patched = folders ? ReadBytes(first.File("RB.EXE")) : browser.Download().Bytes;
    ASSERT_EQ(patched.size(), game.size()) << ending.Outcome;
    EXPECT_EQ(SitesOf(KeldraSites, patched, AnchorAt), Written(KeldraSites, 5, 0xC8));
    EXPECT_EQ(WithSitesOf(KeldraSites, patched, game, AnchorAt), game);
    EXPECT_EQ(ReadBytes(second.File("RB.EXE")), other);
    if (folders) {
      browser.Drop(second.Path());
      EXPECT_EQ(browser.Value("window.page.source.name === " + Json(second.Path().substr(second.Path().rfind('/') + 1)).dump() + " ? 1 : 0"), 1);
    }
  }
}

// A folder without the chosen game's file is told before Run, with the
// other game's file where it holds that.
TEST(WebFolder, AFolderWithoutTheGamesFileIsToldBeforeRun) {
  ScratchDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("ap.exe"), GameFile(Vansor)));
  const std::string folder = dir.Path().substr(dir.Path().rfind('/') + 1);
  BrowserRun browser("chromium");
  browser.Open(false);
  browser.Type("5");
  browser.Drop(dir.Path());
  EXPECT_EQ(browser.Text("missing"), "Still needed: RB.EXE, the file KELDRA patches: the folder " + folder +
                                         " holds none, but it holds AP.EXE, the file of Aces of the Pacific; "
                                         "choose that game above.");
  browser.Click("input[name=game][value=vansor]");
  EXPECT_EQ(browser.Text("missing"), "");
  ASSERT_EQ(browser.Error(), "");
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
