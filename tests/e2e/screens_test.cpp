// The built programs, run on a pseudo-terminal: screens row for row, exit
// status, standard output, the terminal's mode and the target's bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "patcher/profile.h"
#include "tests/e2e/builds.h"
#include "tests/e2e/checks.h"
#include "tests/e2e/terminal_run.h"
#include "tests/e2e/wine.h"
#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/scenarios.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"

namespace {

using namespace expected;

const uint32_t AnchorAt = 5000;

// A program of one platform: its game, and the file it is started from.
struct Program {
  Program(const Game& game, const char* path) : Profile(game.Profile), Sites(game.Sites), Path(path) {}
  const TargetProfile& Profile;
  const SiteTable& Sites;
  const char* Path;
};

class Screens : public testing::TestWithParam<Build> {
 protected:
  Screens()
      : Keldra(KeldraGame, GetParam().KeldraPath), Vansor(VansorGame, GetParam().VansorPath) {}

  const Program Keldra;
  const Program Vansor;

  std::string Target(const Program& program) const { return dir_.File(program.Sites.TargetFile); }

  void MakeGame(const Program& program, uint32_t size = 20000) {
    original_ = MakeTarget(GameLayout(program.Sites, AnchorAt, size));
    ASSERT_TRUE(WriteBytes(Target(program), original_));
  }

  RunSetup Setup(const Program& program, std::vector<std::string> arguments) const {
    Command command = GetParam().Start(program.Path);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return SetupOf(command, dir_.Path(), GetParam().UnderWine);
  }

  // Runs to the prompt, types keys and waits for the end.
  int Answer(TerminalRun& run, const std::string& keys) {
    EXPECT_TRUE(WaitForPrompt(run, GetParam().UnderWine));
    run.Type(keys);
    return run.Finish();
  }

  // Wine's console does not send the blanks at the end of a row; the
  // rows are compared without them there.
  std::string Shown(std::string row) const {
    return GetParam().UnderWine ? WithoutTrailingBlanks(row) : row;
  }
  Rows Shown(Rows rows) const { return GetParam().UnderWine ? WithoutTrailingBlanks(rows) : rows; }

  // A read-only target. Under Wine root may write a file its permissions
  // forbid, so there the file is made immutable as well (given back to
  // the scratch folder in TearDown).
  void MakeReadOnly(const std::string& path) {
    chmod(path.c_str(), 0444);
    if (!GetParam().UnderWine) return;
    if (system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "no immutable files here: under Wine a read-only file stays writable";
    }
    immutable_.push_back(path);
  }

  void TearDown() override {
    for (const std::string& path : immutable_) {
      if (system(("chattr -i '" + path + "'").c_str()) != 0) ADD_FAILURE() << path;
    }
  }

  void ExpectScreen(const TerminalRun& run, const Rows& rows, int cursorRow) {
    EXPECT_EQ(Shown(run.Screen()), Shown(rows));
    EXPECT_EQ(run.CursorRow(), cursorRow);
    EXPECT_EQ(run.CursorColumn(), 1);
    EXPECT_TRUE(run.ModeRestored());
  }

  // Plays a scenario: lays its file, runs the program once for each value
  // (the earlier ones answered y) and checks the last run's ending and the
  // file.
  void Play(const Scenario& s) {
    SCOPED_TRACE(s.Name);
    const Program& program = &s.Program == &VansorGame ? Vansor : Keldra;
    const TargetProfile& p = program.Profile;
    const std::string path = dir_.File(NameOfFile(s));
    // Only this scenario's file is there.
    for (const Game& game : Games) std::filesystem::remove(dir_.File(game.Sites.TargetFile));
    std::filesystem::remove(path);
    const TargetLayout layout = LayoutOf(s, AnchorAt, 20000);
    const std::vector<uint8_t> before = s.File == FileIs::Absent ? std::vector<uint8_t>{} : MakeTarget(layout);
    if (s.File != FileIs::Absent) ASSERT_TRUE(WriteBytes(path, before));
    for (const std::string& value : s.Earlier) {
      TerminalRun run(Setup(program, {value}));
      ASSERT_TRUE(ExitedWith(Answer(run, "y"), 0)) << value;
    }
    TerminalRun run(Setup(program, {s.Value}));
    const char* key = s.Key == expected::Answer::Yes     ? "y"
                      : s.Key == expected::Answer::No    ? "n"
                      : s.Key == expected::Answer::Break ? "\x03"
                                                         : nullptr;
    ASSERT_EQ(CannotPlay(GetParam().UnderWine ? Windows : Posix, s), "");
    const int status = key != nullptr ? Answer(run, key) : run.Finish();
    ASSERT_TRUE(ExitedWith(status, StatusOf(s.Ends)));
    ExpectScreen(run, ScreenOf(s.Ends, p, Dots(layout.Size, 8)), CursorRowOf(s.Ends));
    EXPECT_EQ(run.Stdout(), "");
    if (s.File == FileIs::Absent) {
      EXPECT_FALSE(std::filesystem::exists(path));
      return;
    }
    EXPECT_EQ(WrongInFile(s, before, ReadBytes(path), AnchorOf(s, AnchorAt)), "");
  }

  ScratchDir dir_;
  std::vector<uint8_t> original_;
  std::vector<std::string> immutable_;
};

// What only the POSIX programs have: signals, a terminal that goes away,
// standard output closed, arguments that arrive apart (a Windows program
// gets its command line as one text, quoted by whoever started it).
class PosixScreens : public Screens {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Programs, Screens, testing::ValuesIn(PosixBuilds), NameOf);
INSTANTIATE_TEST_SUITE_P(Programs, PosixScreens, testing::ValuesIn(PosixBuilds), NameOf);
#ifdef KELDRA_EXE
INSTANTIATE_TEST_SUITE_P(WindowsPrograms, Screens, testing::Values(WindowsBuild), NameOf);
#endif

TEST_P(Screens, BadArgumentShowsTheSyntax) {
  for (const Program* program : {&Keldra, &Vansor}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"33"}, {"$"}, {"5a"}, {"-1"}, {"\"5\""},
          // Longer than a text holds: its first 255 characters would read as 0.
          {std::string(255, '0') + "5"}}) {
      MakeGame(*program);
      TerminalRun run(Setup(*program, args));
      ASSERT_TRUE(ExitedWith(run.Finish(), 0));
      ExpectScreen(run, SyntaxScreen(program->Profile), 11);
      EXPECT_EQ(run.Stdout(), "");
      EXPECT_EQ(run.Bells(), 0);
      EXPECT_EQ(ReadBytes(Target(*program)), original_);
    }
  }
}

TEST_P(Screens, AnyKeyButYRefusesAndNothingIsLeftUnread) {
  MakeGame(Keldra);
  // Wine leaves Ctrl-Z and Ctrl-\ to the terminal, which stops or quits
  // it; nor does a bell pass through its console. A lone Escape reaches a
  // Windows program as a key with no character, and cancels too.
  const bool wine = GetParam().UnderWine;
  const char* keys[] = {"n", "N", "\r", " ", "\x1bOP", "\x1b[A", "\x1b[24~", "\x1b[1;5C",
                        "\x1b[99;99x", "\xc3\xbf", "\x1b\xc3\xa9", "\x7f", "\x1b", "\x1a", "\x1c"};
  for (const char* key : keys) {
    if (wine && (strcmp(key, "\x1a") == 0 || strcmp(key, "\x1c") == 0)) continue;
    TerminalRun run(Setup(Keldra, {"5"}));
    ASSERT_TRUE(ExitedWith(Answer(run, key), 0)) << key;
    ExpectScreen(run, CancelledScreen(KeldraProfile), 21);
    EXPECT_EQ(run.Bells(), wine ? 0 : 1);
    EXPECT_EQ(run.UnreadInput(), "") << key;
    EXPECT_EQ(ReadBytes(Target(Keldra)), original_);
  }
}

// The first run of characters above the blank in the arguments joined by
// blanks is the value; a capital Y typed ahead answers the prompt.
// A target of 2 GiB or more is no game of these (sparse files: they take
// no room), whatever its size would read as in 32 bits (4 GiB + 12 KiB as
// 12 KiB, 6 GiB as 2 GiB): it is refused and left as it was. A target
// named in another case is the game's, found and patched where it is.
TEST_P(PosixScreens, LargeTargetsAreRefusedAndANameInAnyCaseIsFound) {
  const TargetProfile& p = KeldraProfile;
  for (const off_t size : {off_t{1} << 31, (off_t{1} << 32) + 12 * 1024, off_t{6} << 30}) {
    MakeGame(Keldra);
    ASSERT_EQ(truncate(Target(Keldra).c_str(), size), 0);
    struct stat before;
    ASSERT_EQ(stat(Target(Keldra).c_str(), &before), 0);
    TerminalRun run(Setup(Keldra, {"5"}));
    ASSERT_TRUE(ExitedWith(Answer(run, "y"), 0)) << size;
    // However many dots the line has, it is the locator's.
    Rows screen = run.Screen();
    const Rows expected = RefusedScreen(p, 0);
    const size_t locating = std::find(expected.begin(), expected.end(), Locating(0)) - expected.begin();
    EXPECT_EQ(screen[locating].rfind(Locating(0), 0), 0u) << size << ": " << screen[locating];
    screen[locating] = Locating(0);
    EXPECT_EQ(screen, expected) << size;
    EXPECT_EQ(run.Stdout(), "") << size;
    struct stat after;
    ASSERT_EQ(stat(Target(Keldra).c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_blocks, before.st_blocks) << size << ": a byte was written";
    EXPECT_EQ(after.st_mtime, before.st_mtime) << size;
    EXPECT_TRUE(run.ModeRestored());
    std::vector<uint8_t> start(original_.size());
    FILE* file = fopen(Target(Keldra).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fread(start.data(), 1, start.size(), file), start.size());
    fclose(file);
    EXPECT_EQ(start, original_) << size;
  }
  // The lookup: the entry of exactly the name, else the first in name
  // order (byte by byte) of those that differ from it only in case; the
  // others are left as they were.
  struct Lookup {
    std::vector<std::string> Names;
    std::string Patched;
  } lookups[] = {
      {{"rb.exe"}, "rb.exe"},
      {{"rb.exe", "Rb.exe"}, "Rb.exe"},
      {{"rb.exe", "RB.EXE", "Rb.exe"}, "RB.EXE"},
      {{"rB.exe", "rb.EXE", "Rb.Exe", "rb.exe"}, "Rb.Exe"},
  };
  ASSERT_EQ(unlink(Target(Keldra).c_str()), 0);
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.Patched);
    MakeGame(Keldra);
    ASSERT_EQ(unlink(Target(Keldra).c_str()), 0);
    for (const std::string& name : lookup.Names) ASSERT_TRUE(WriteBytes(dir_.File(name), original_));
    TerminalRun run(Setup(Keldra, {"5"}));
    ASSERT_TRUE(ExitedWith(Answer(run, "y"), 0));
    ExpectScreen(run, PatchedScreen(p), 14);
    for (const std::string& name : lookup.Names) {
      const std::vector<uint8_t> after = ReadBytes(dir_.File(name));
      if (name != lookup.Patched) {
        EXPECT_EQ(after, original_) << name << " was written";
        continue;
      }
      ASSERT_EQ(after.size(), original_.size());
      EXPECT_EQ(SitesOf(KeldraSites, after, AnchorAt), Written(KeldraSites, 5, 0xC8)) << name;
    }
    EXPECT_EQ(std::count_if(lookup.Names.begin(), lookup.Names.end(), [&](const std::string& name) {
                return access(dir_.File(name).c_str(), F_OK) == 0;
              }), static_cast<long>(lookup.Names.size()));
    if (lookup.Names.size() == 1) EXPECT_EQ(access(Target(Keldra).c_str(), F_OK), -1) << "a second file was made";
    for (const std::string& name : lookup.Names) ASSERT_EQ(unlink(dir_.File(name).c_str()), 0);
  }
}

TEST_P(PosixScreens, FirstArgumentIsTheFirstRunOfNonBlanks) {
  struct Case {
    std::vector<std::string> Arguments;
    int Value;
  } cases[] = {{{"", " 20", "9"}, 20}, {{"5 "}, 5},       {{"5 6"}, 5},
               {{"\t31"}, 31},        {{" ", "\t", "1"}, 1}, {{"32\t7"}, 32}};
  for (const Case& c : cases) {
    MakeGame(Keldra);
    RunSetup setup = Setup(Keldra, c.Arguments);
    setup.TypeAhead = "Y";
    TerminalRun run(setup);
    ASSERT_TRUE(ExitedWith(run.Finish(), 0)) << c.Value;
    EXPECT_EQ(run.Row(12), "Patch Complete") << c.Value;
    EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt), Written(KeldraSites, c.Value, 0xC8))
        << c.Value;
  }
}

// The README's shell example for a hexadecimal value, typed into a shell
// as shown: the quotes keep the shell off the $, and 31 is written.
TEST_P(PosixScreens, QuotedHexadecimalValueFromTheShell) {
  MakeGame(Keldra);
  const RunSetup direct = Setup(Keldra, {});
  RunSetup setup = direct;
  setup.Program = "/bin/sh";
  setup.Arguments = {"-c", "exec \"$@\" '$1F'", "sh", direct.Program};
  setup.Arguments.insert(setup.Arguments.end(), direct.Arguments.begin(), direct.Arguments.end());
  setup.TypeAhead = "y";
  TerminalRun run(setup);
  ASSERT_TRUE(ExitedWith(run.Finish(), 0));
  EXPECT_EQ(run.Row(12), "Patch Complete");
  EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt),
            Written(KeldraSites, 31, 0xC8));
}

// The scenarios of the POSIX programs, on every build, and of the Windows
// programs: patch, restore, a break at the prompt, no file, and which
// files are the game's.
TEST_P(Screens, PlayTheScenarios) {
  const Runner runner = GetParam().UnderWine ? Windows : Posix;
  for (const Scenario& s : Scenarios()) {
    if ((s.Runs & runner) != 0) Play(s);
  }
}

// The screens are 80 columns wide. On a narrower terminal each longer
// line goes on in the next row, and the top of the warning scrolls out
// of view; the prompt still takes its key.
TEST_P(Screens, NarrowTerminalWrapsTheLinesAndScrolls) {
  const size_t columns = 60;
  MakeGame(Keldra);
  RunSetup setup = Setup(Keldra, {"5"});
  setup.Columns = static_cast<int>(columns);
  TerminalRun run(setup);
  const Rows prompt = Wrapped(Warning(KeldraProfile), columns);
  const auto shown = [&] { return Shown(run.Screen()) == Shown(prompt); };
  ASSERT_TRUE(run.WaitFor(shown)) << ::testing::PrintToString(run.Screen());
  EXPECT_EQ(run.CursorRow(), 25);
  EXPECT_EQ(run.CursorColumn(), static_cast<int>(Prompt.size() - columns) + 1);
  run.Type("y");
  ASSERT_TRUE(ExitedWith(run.Finish(), 0));
  const Rows lines = Plus(Banner(KeldraProfile), PatchedRows(KeldraProfile));
  EXPECT_EQ(Shown(run.Screen()), Shown(Wrapped(lines, columns)));
  EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt), Written(KeldraSites, 5, 0xC8));
}

TEST_P(Screens, ReadOnlyTargetAndDirectoryFailWithCode5) {
  MakeGame(Keldra);
  MakeReadOnly(Target(Keldra));
  ASSERT_EQ(mkdir(dir_.File("AP.EXE").c_str(), 0755), 0);
  for (const Program* program : {&Keldra, &Vansor}) {
    TerminalRun run(Setup(*program, {"5"}));
    ASSERT_TRUE(ExitedWith(Answer(run, "y"), 5));
    const TargetProfile& p = program->Profile;
    ExpectScreen(run, OpenFailedScreen(p), 9);
    ExpectReport(run.Stdout(), 5);
  }
  EXPECT_EQ(ReadBytes(Target(Keldra)), original_);
}

TEST_P(Screens, ReportGoesToTheScreenWhenStandardOutputIsTheTerminal) {
  MakeGame(Keldra);
  MakeReadOnly(Target(Keldra));
  RunSetup setup = Setup(Keldra, {"5"});
  setup.StdoutToPipe = false;
  TerminalRun run(setup);
  ASSERT_TRUE(ExitedWith(Answer(run, "y"), 5));
  EXPECT_EQ(run.Row(8), "Patching RB.EXE");
  EXPECT_TRUE(std::regex_match(run.Row(9), std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
      << run.Row(9);
  EXPECT_EQ(run.CursorRow(), 10);
  EXPECT_TRUE(run.ModeRestored());
}

// Every signal that would end the program ends the run with 255, the
// terminal given back and the cursor at the start of a fresh line. (Under
// qemu the real-time signals are left out: the emulator keeps the host's
// first ones for itself and numbers the program's others, so a host
// SIGRTMIN or SIGRTMAX is not the program's.)
TEST_P(PosixScreens, SignalsAtThePromptEndWith255) {
  MakeGame(Keldra);
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                     SIGVTALRM, SIGPROF, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    if (GetParam().Runner != nullptr && signal >= SIGRTMIN) continue;
    TerminalRun run(Setup(Keldra, {"5"}));
    ASSERT_TRUE(WaitForPrompt(run));
    run.Signal(signal);
    ASSERT_TRUE(ExitedWith(run.Finish(), 255)) << signal;
    EXPECT_EQ(run.Row(17), Prompt) << signal;
    EXPECT_EQ(run.Row(18), "") << signal;
    EXPECT_EQ(run.CursorRow(), 18) << signal;
    EXPECT_EQ(run.CursorColumn(), 1) << signal;
    EXPECT_EQ(run.Stdout(), "");
    EXPECT_TRUE(run.ModeRestored()) << signal;
  }
  EXPECT_EQ(ReadBytes(Target(Keldra)), original_);
}

// A terminal that goes away with no hang-up signal reaching the program
// (it is not the session leader, and the leader lives on) ends the run
// at the next key read, as a hang-up would.
TEST_P(PosixScreens, TerminalGoneWithoutHangUpEndsWith255) {
  MakeGame(Keldra);
  RunSetup setup = Setup(Keldra, {"5"});
  setup.JobControl = true;
  TerminalRun run(setup);
  ASSERT_TRUE(WaitForPrompt(run));
  run.CloseTerminal();
  const int status = run.Finish();
  EXPECT_TRUE(ExitedWith(status, 255)) << status;
  EXPECT_EQ(run.Stdout(), "");
  EXPECT_EQ(ReadBytes(Target(Keldra)), original_);
}

// A closed standard output costs the report line, never the exit status.
TEST_P(PosixScreens, ClosedStandardOutputKeepsTheFailureCode) {
  MakeGame(Keldra);
  chmod(Target(Keldra).c_str(), 0444);
  RunSetup setup = Setup(Keldra, {"5"});
  setup.StdoutToPipe = true;
  TerminalRun run(setup);
  run.CloseStdoutReader();
  ASSERT_TRUE(ExitedWith(Answer(run, "y"), 5));
  EXPECT_TRUE(run.ModeRestored());
}

TEST_P(PosixScreens, NoTerminalEndsBeforeAnythingIsOpened) {
  MakeGame(Keldra);
  RunSetup setup = Setup(Keldra, {"5"});
  setup.WithTerminal = false;
  TerminalRun run(setup);
  ASSERT_TRUE(ExitedWith(run.Finish(), 240));
  ExpectReport(run.Stdout(), 240);
  EXPECT_NE(run.Stderr().find("terminal is required"), std::string::npos);
  EXPECT_EQ(run.Row(1), "");
}

#ifdef KELDRA_EXE
// The Windows programs' console as a player under Wine meets it: a key
// typed while the banner is being drawn.
class WindowsConsole : public Screens {};

// A Unix path as Wine's drive Z: shows it.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// The lines of a built document that follow the line holding marker,
// up to the next empty line, without their indent.
std::vector<std::string> DocumentLines(const std::string& document, const std::string& marker) {
  const std::vector<uint8_t> bytes = ReadBytes(std::string(PACKAGE_DIR) + "/docs/" + document);
  std::string text(bytes.begin(), bytes.end());
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::vector<std::string> lines;
  size_t at = text.find(marker);
  if (at == std::string::npos) return lines;
  at = text.find("\n\n", at) + 2;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos && end > at; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return lines;
}
INSTANTIATE_TEST_SUITE_P(WindowsPrograms, WindowsConsole, testing::Values(WindowsBuild), NameOf);

// A key typed as soon as the banner starts to show answers the prompt and
// is never echoed: n leaves the warning screen exactly as it is, with the
// refusal; y patches. The terminal is as a shell leaves it, echoing, until
// Wine's console takes it over, and its output is held (XOFF, Ctrl-S) from
// the start: since the take-over lets the output go again, the screen
// comes out at all only if the program asked for it before its first
// screen, and then a key typed at once is never echoed.
TEST_P(WindowsConsole, KeyTypedWhileTheBannerIsDrawnIsNotEchoed) {
  for (const char* key : {"n", "y"}) {
    MakeGame(Keldra);
    RunSetup setup = Setup(Keldra, {"5"});
    setup.RawTerminal = false;
    setup.TypeAhead = "\x13";
    TerminalRun run(setup);
    ASSERT_TRUE(run.WaitFor([&] { return run.Row(1) == TitleLine(KeldraProfile); }));
    run.Type(key);
    ASSERT_TRUE(ExitedWith(run.Finish(), 0)) << key;
    if (key[0] == 'n') {
      ExpectScreen(run, CancelledScreen(KeldraProfile), 21);
      EXPECT_EQ(ReadBytes(Target(Keldra)), original_);
      continue;
    }
    ExpectScreen(run, PatchedScreen(KeldraProfile), 14);
    EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt), Written(KeldraSites, 5, 0xC8));
  }
}

// Started in a console of its own, as Explorer starts a program
// double-clicked, a program whose console goes with it asks for a key
// under its last screen and waits for it before it ends, with the run's
// own status; keys typed during the run and a lone Alt (Alt-Tab) do not
// end that wait. In a console shared with the Command Prompt it was typed
// in, or with its output redirected, it ends by itself. The launcher
// gives it a pseudo console and shows that console on its standard
// output. Wine gives a program in a pseudo console
// no standard output, so the failure report is not shown there; on
// Windows it stands on the row above. Ctrl-C at the last wait is not
// tried here: typed on the terminal it signals every Wine process there,
// the pseudo console's host among them, and sent into the pseudo console
// it ends that host; either way Wine then ends the program with status 0,
// which no Windows console does.
TEST_P(WindowsConsole, AConsoleOfItsOwnWaitsForAKeyUnderTheLastScreen) {
  const std::string closing = "Press any key to close this window.";
  const TargetProfile& p = KeldraProfile;
  Rows syntax = SyntaxError(p);
  syntax.push_back(closing);
  // How the console is shared, or the output redirected.
  enum How { Alone, InACommandPromptsConsole, OutputToAFile };
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Answer;  // typed at the prompt, or nullptr when there is none
    bool TargetIsAFolder;
    Rows After;          // the rows below the banner
    const char* Key;     // typed once the closing line shows, or nullptr: no wait
    int Status;
    How Started = Alone;
    bool AltFirst = false;  // a lone Alt comes before the key, and does not close it
  };
  const Case cases[] = {
      {"patched", {"5"}, "y", false, Plus(PatchedRows(p), {closing}), "x", 0},
      {"bad argument", {}, nullptr, false, syntax, " ", 0},
      {"failure", {"5"}, "y", true, Plus(UpToTheOpen(p), {closing}), "q", 5},
      // A key typed beyond the answer is thrown away before the wait.
      {"a key beyond the answer", {"5"}, "yx", false, Plus(PatchedRows(p), {closing}), "z", 0},
      // The console shared with the Command Prompt the program was typed
      // in, or the output redirected: no wait, the run ends by itself.
      {"in a Command Prompt's console", {"5"}, "y", false, PatchedRows(p), nullptr, 0, InACommandPromptsConsole},
      {"output to a file", {"5"}, "y", false, PatchedRows(p), nullptr, 0, OutputToAFile},
      // Alt-Tab to another window leaves a lone Alt: the window stays.
      {"a lone Alt", {"5"}, "y", false, Plus(PatchedRows(p), {closing}), "x", 0, Alone, true},
  };
  for (const Case& c : cases) {
    if (c.TargetIsAFolder) {
      std::remove(Target(Keldra).c_str());
      ASSERT_EQ(mkdir(Target(Keldra).c_str(), 0755), 0) << c.Name;
    } else {
      MakeGame(Keldra);
    }
    RunSetup setup = Setup(Keldra, c.Arguments);
    const std::string program = WindowsPath(setup.Arguments[0]);
    setup.Arguments.erase(setup.Arguments.begin());
    setup.Arguments.insert(setup.Arguments.begin(), program);
    if (c.Started == InACommandPromptsConsole) setup.Arguments.insert(setup.Arguments.begin(), {"cmd", "/c"});
    setup.Arguments.insert(setup.Arguments.begin(),
                           {LAUNCHER_EXE, c.Started == OutputToAFile ? "console-file" : "console"});
    setup.ScreenFromStdout = true;
    // Now and then, on a loaded machine, Wine's console of its own ends at
    // once, with status 1, before the program in it has shown anything
    // (seen twice in fresh runs of the whole suite, never when tried
    // again): such a start is made once more. A program that shows
    // nothing fails both.
    std::unique_ptr<TerminalRun> started;
    for (int start = 1; start <= 2; ++start) {
      started = std::make_unique<TerminalRun>(setup);
      const auto nothingShown = [&] {
        const std::vector<std::string> screen = started->Screen();
        return std::all_of(screen.begin(), screen.end(), [](const std::string& row) { return row.empty(); });
      };
      started->WaitFor([&] { return started->Ended() || !nothingShown(); });
      if (!started->Ended() || !nothingShown()) break;
      std::fprintf(stderr, "%s: Wine's console ended before anything was shown, wait status %d (start %d)\n",
                   c.Name, started->Finish(), start);
    }
    TerminalRun& run = *started;
    if (c.Answer != nullptr) {
      ASSERT_TRUE(WaitForPrompt(run, true)) << c.Name;
      run.Type(c.Answer);
    }
    const Rows rows = Then(Banner(p), c.After);
    const int last = static_cast<int>(Banner(p).size() + c.After.size());
    int status = -1;
    if (c.Key == nullptr) {
      status = run.Finish();
      EXPECT_EQ(Shown(run.Screen()), Shown(rows)) << c.Name;
    } else {
      // A program that does not wait ends at once, without the line.
      run.WaitFor([&] { return run.Row(last) == closing || run.Ended(); });
      EXPECT_FALSE(run.Ended()) << c.Name;
      EXPECT_EQ(Shown(run.Screen()), Shown(rows)) << c.Name;
      EXPECT_EQ(run.CursorRow(), last) << c.Name;
      EXPECT_EQ(run.CursorColumn(), static_cast<int>(closing.size()) + 1) << c.Name;
      if (c.AltFirst) {
        const std::vector<uint8_t> digits = ReadBytes(dir_.File("CHILD.PID"));
        const std::string id(digits.begin(), digits.end());
        TerminalRun alt(SetupOf({WINE_PROGRAM, LAUNCHER_EXE, "alt", id}, dir_.Path(), true));
        EXPECT_TRUE(ExitedWith(alt.Finish(), 0)) << c.Name << ": no Alt written into the console of " << id;
      }
      // The wait holds: a key typed with the answer, or a lone Alt, is
      // not taken for one.
      usleep(500000);
      EXPECT_FALSE(run.Ended()) << c.Name;
      run.Type(c.Key);
      status = run.Finish();
    }
    EXPECT_TRUE(ExitedWith(status, c.Status)) << c.Name << " status " << status;
    if (c.TargetIsAFolder) {
      ASSERT_EQ(rmdir(Target(Keldra).c_str()), 0) << c.Name;
    } else if (c.Status == 0 && c.Answer != nullptr) {
      EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt), Written(KeldraSites, 5, 0xC8));
    } else {
      EXPECT_EQ(ReadBytes(Target(Keldra)), original_) << c.Name;
    }
  }
}

// The ways KELDRA.TXT gives to run the program from the game's folder:
// its batch file, run by the Command Prompt (which shares its console
// with the program, so that the program ends at once after its last
// screen and PAUSE then keeps the window), and its two Command Prompt
// lines typed on another drive, the game's folder in the place of the
// example's.
TEST_P(WindowsConsole, TheWindowsDocumentsWaysToRunItWork) {
  const std::vector<std::string> batch = DocumentLines("KELDRA.TXT", "PATCH.BAT");
  ASSERT_EQ(batch, (std::vector<std::string>{"KELDRA 5", "PAUSE"}));
  const std::vector<std::string> prompt = DocumentLines("KELDRA.TXT", "From a Command Prompt, go to");
  ASSERT_EQ(prompt, (std::vector<std::string>{"CD /D C:\\GAMES\\REDBARON", "KELDRA 5"}));
  const std::vector<uint8_t> program = ReadBytes(Keldra.Path);
  ASSERT_TRUE(WriteBytes(dir_.File("KELDRA.EXE"), program));
  const Rows patched = PatchedScreen(KeldraProfile);
  {
    MakeGame(Keldra);
    const std::string text = batch[0] + "\r\n" + batch[1] + "\r\n";
    ASSERT_TRUE(WriteBytes(dir_.File("PATCH.BAT"), std::vector<uint8_t>(text.begin(), text.end())));
    RunSetup setup = Setup(Keldra, {});
    setup.Arguments = {"cmd", "/c", "PATCH.BAT"};
    setup.StdoutToPipe = false;
    TerminalRun run(setup);
    ASSERT_TRUE(WaitForPrompt(run, true));
    run.Type("y");
    // The Command Prompt shows PAUSE and its question below the last screen.
    const auto paused = [&] { return run.Row(16).find("Press any key to continue") != std::string::npos; };
    ASSERT_TRUE(run.WaitFor([&] { return paused() || run.Ended(); })) << ::testing::PrintToString(run.Screen());
    const Rows screen = run.Screen();
    EXPECT_EQ(Shown(Rows(screen.begin(), screen.begin() + 13)), Shown(Rows(patched.begin(), patched.begin() + 13)));
    EXPECT_NE(screen[14].find(">PAUSE"), std::string::npos) << screen[14];
    EXPECT_TRUE(paused()) << screen[15];
    run.Type("x");
    EXPECT_TRUE(ExitedWith(run.Finish(), 0));
    EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt), Written(KeldraSites, 5, 0xC8));
  }
  // Typed on drive C:, CD /D takes the Command Prompt to the game's
  // folder on Z:; CD alone does not, and KELDRA is not found.
  for (const bool drive : {true, false}) {
    MakeGame(Keldra);
    std::string change = prompt[0];
    change.replace(change.find("C:\\GAMES\\REDBARON"), 17, WindowsPath(dir_.Path()));
    if (!drive) change.replace(0, 6, "CD ");
    RunSetup setup = Setup(Keldra, {});
    setup.Arguments = {"cmd", "/c", change + " && " + prompt[1]};
    setup.Directory = std::string(WINE_PREFIX) + "/drive_c";
    TerminalRun run(setup);
    if (!drive) {
      EXPECT_FALSE(ExitedWith(run.Finish(), 0)) << change;
      EXPECT_EQ(ReadBytes(Target(Keldra)), original_) << change;
      continue;
    }
    ASSERT_TRUE(WaitForPrompt(run, true)) << change;
    run.Type("y");
    ASSERT_TRUE(ExitedWith(run.Finish(), 0)) << change;
    EXPECT_EQ(Shown(run.Screen()), Shown(patched)) << change;
    EXPECT_EQ(SitesOf(KeldraSites, ReadBytes(Target(Keldra)), AnchorAt), Written(KeldraSites, 5, 0xC8));
  }
}

// A run started by a launcher that ignores Ctrl-C, or that makes it a
// new process group, still ends at Ctrl-C with ^C and 255. Under Wine such
// a run is out of the terminal's reach, so the launcher sends the
// console's Ctrl-C event once the prompt shows.
TEST_P(WindowsConsole, CtrlCIgnoredByTheLauncherStillEndsTheRun) {
  for (const char* mode : {"ignore", "group"}) {
    MakeGame(Keldra);
    RunSetup setup = Setup(Keldra, {"5"});
    setup.Arguments = {LAUNCHER_EXE, mode, WindowsPath(setup.Arguments[0]), "5"};
    TerminalRun run(setup);
    ASSERT_TRUE(WaitForPrompt(run, GetParam().UnderWine)) << mode;
    ASSERT_TRUE(WriteBytes(dir_.File("CTRL-C"), {}));
    ASSERT_TRUE(ExitedWith(run.Finish(), 255)) << mode;
    ExpectScreen(run, BrokenAtThePromptScreen(KeldraProfile), 18);
    EXPECT_EQ(run.Stdout(), "");
    EXPECT_EQ(ReadBytes(Target(Keldra)), original_);
    std::remove(dir_.File("CTRL-C").c_str());
  }
}

#endif
