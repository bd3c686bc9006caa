// The MS-DOS programs on a real DOS kernel: FreeDOS booted in qemu, keys
// pressed on its keyboard, the screen read from its memory.
#include <gtest/gtest.h>


#include "tests/dos/freedos_run.h"
#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/scenarios.h"
#include "tools/fixture/fixture.h"

using namespace expected;

namespace {

const uint32_t AnchorAt = 3000;
const std::vector<std::string> KeyY = {"y"};
const std::vector<std::string> KeyN = {"n"};
const std::vector<std::string> CtrlC = {"ctrl", "c"};
const std::vector<std::string> CtrlBreak = {"ctrl", "pause"};


std::string Shown(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

}  // namespace

TEST(FreeDos, ProgramsRunAsInDosBox) {
  if (std::string(FREEDOS_FLOPPY).empty()) {
    GTEST_SKIP() << "No FreeDOS boot floppy: configure with -DPATCHER_FREEDOS_FLOPPY=/path/to/floppy.img "
                    "(any 1.44 MB FreeDOS boot floppy will do, such as the boot disk images that the "
                    "FreeDOS project publishes); ./dev.sh passes ../shared/freedos/fdboot.img when it is there.";
  }
  enum class Where { Folder, ReadOnly, WriteProtectedFloppy, None };
  struct Case {
    std::string Name;
    const Game& Program;
    std::string Command;
    std::vector<std::string> Before = {};  // the lines ahead of the command
    Where Target = Where::Folder;
    uint32_t Size = 9000;                  // the target's size: a large one scans for long
    std::vector<KeysWhen> Keys = {};
    int ExitCode = 0;
    const char* Report = nullptr;          // the code in the report, or none
    int Row = 0;                           // the program's last screen row (1-based) and what it holds
    std::string Text = "";                 // with a trailing '*', the row's start, and ^C at its end
    Left After = Left::AsItWas;
    int Writes = 0;                        // Rewritten: the value the sites end with
  };
  const std::string prompt = "(Y/N)?";
  const std::string scan = "Locating Stick Routines";
  std::vector<Case> cases;
  // The scenarios, each in a boot of its own, their last rows as the
  // ending leaves them; Ctrl-C typed at the prompt is a key, and the break
  // is Ctrl-Break, after which DOS neither prints a second ^C nor asks
  // whether to end the batch file.
  for (const Scenario& s : Scenarios()) {
    if ((s.Runs & FreeDos) == 0) continue;
    if (const std::string why = CannotPlay(FreeDos, s); !why.empty()) {
      ADD_FAILURE() << s.Name << ": " << why;
      continue;
    }
    const std::vector<std::string> key = s.Key == Answer::Yes     ? KeyY
                                         : s.Key == Answer::No    ? KeyN
                                         : s.Key == Answer::CtrlC ? CtrlC
                                                                  : CtrlBreak;
    Case c{.Name = s.Name, .Program = s.Program, .Command = DosCommand(s, s.Value),
           .Target = s.File == FileIs::Absent ? Where::None : Where::Folder, .Keys = {{prompt, key}},
           .ExitCode = StatusOf(s.Ends), .After = s.After, .Writes = s.Writes};
    switch (s.Ends) {
      case Ending::Patched:
      case Ending::Restored: c.Row = 12, c.Text = "Patch Complete"; break;
      case Ending::Cancelled: c.Row = 19, c.Text = "Patch Cancelled"; break;
      case Ending::NotFound: c.Row = 8, c.Text = "Patch Not Installed"; break;
      case Ending::BrokenAtThePrompt: c.Row = 17, c.Text = Prompt + "^C"; break;
      default: ADD_FAILURE() << s.Name << ": no last row for its ending"; continue;
    }
    cases.push_back(c);
  }
  // What only a real DOS kernel shows.
  const Game& k = KeldraGame;
  const Game& v = VansorGame;
  const std::vector<Case> dosOnly = {
      {.Name = "read-only", .Program = k, .Command = "KELDRA 5", .Target = Where::ReadOnly,
       .Keys = {{prompt, KeyY}}, .ExitCode = 5, .Report = "005", .Row = 8, .Text = Patching(KeldraProfile)},
      {.Name = "Ctrl-Break in the scan", .Program = k, .Command = "KELDRA 5", .Size = 12 << 20,
       .Keys = {{prompt, KeyY}, {scan, CtrlBreak}}, .ExitCode = 255, .Row = 9, .Text = Locating(0) + "*"},
      // With BREAK ON, DOS notices Ctrl-C during the scan's reads.
      {.Name = "Ctrl-C in the scan", .Program = v, .Command = "VANSOR 5", .Before = {"BREAK ON"},
       .Size = 12 << 20, .Keys = {{prompt, KeyY}, {scan, CtrlC}}, .ExitCode = 255, .Row = 9,
       .Text = Locating(0) + "*"},
      // A write-protected floppy: DOS refuses the write; 150, the report,
      // the file as it was, and no question from DOS.
      {.Name = "write-protected floppy", .Program = k, .Command = "C:\\KELDRA 5",
       .Target = Where::WriteProtectedFloppy, .Keys = {{prompt, KeyY}}, .ExitCode = 150, .Report = "150",
       .Row = 10, .Text = "  RB.EXE Is Unchanged"},
      {.Name = "write-protected floppy, VANSOR", .Program = v, .Command = "C:\\VANSOR 0",
       .Target = Where::WriteProtectedFloppy, .Keys = {{prompt, KeyY}}, .ExitCode = 150, .Report = "150",
       .Row = 10, .Text = "  AP.EXE Is Unchanged"},
  };
  for (const Case& c : dosOnly) cases.push_back(c);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeDosRun dos(FREEDOS_FLOPPY);
    const SiteTable& sites = c.Program.Sites;
    const std::vector<uint8_t> game = MakeTarget(GameLayout(sites, AnchorAt, c.Size));
    const bool onFloppy = c.Target == Where::WriteProtectedFloppy;
    const std::string path = onFloppy ? dos.FloppyFile(sites.TargetFile) : dos.File(sites.TargetFile);
    if (c.Target != Where::None) ASSERT_TRUE(WriteBytes(path, game));
    if (c.Target == Where::ReadOnly) dos.MarkReadOnly(sites.TargetFile);

    // A run that does not end waits out its whole time, and so would every
    // case after it: the first one stops the test.
    if (!dos.Boot(c.Before, c.Command, c.Keys, onFloppy)) {
      FAIL() << "the run did not come to its end; the screen:\n" << Shown(dos.LastScreen());
    }
    if (!dos.MissedText().empty()) {
      ADD_FAILURE() << "the run ended without showing \"" << dos.MissedText() << "\"; the screen:\n"
                    << Shown(dos.LastScreen());
      continue;
    }
    const DosCase& run = dos.Result();
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    if (c.Report != nullptr) {
      EXPECT_TRUE(IsReport(run.Report, c.Report, "0000")) << run.Report;
    } else {
      EXPECT_EQ(run.Report, "");
    }
    if (run.Screen.Rows.size() != 25u) {
      ADD_FAILURE() << "no screen was saved";
      continue;
    }
    const std::string& row = run.Screen.Rows[static_cast<size_t>(c.Row - 1)];
    if (!c.Text.empty() && c.Text.back() == '*') {
      EXPECT_EQ(row.substr(0, c.Text.size() - 1), c.Text.substr(0, c.Text.size() - 1)) << Shown(run.Screen.Rows);
      EXPECT_EQ(row.substr(row.size() - 2), "^C") << Shown(run.Screen.Rows);
    } else {
      EXPECT_EQ(row, c.Text) << Shown(run.Screen.Rows);
    }
    // The rows below the program's last are blank: DOS printed nothing.
    for (size_t below = static_cast<size_t>(c.Row); below < run.Screen.Rows.size(); below++) {
      if (c.Report != nullptr && below == static_cast<size_t>(c.Row)) continue;
      EXPECT_EQ(run.Screen.Rows[below], "") << "row " << below + 1 << "\n" << Shown(run.Screen.Rows);
    }
    if (c.Target == Where::None) continue;
    const std::vector<uint8_t> after = onFloppy ? dos.FloppyBytes(sites.TargetFile) : ReadBytes(path);
    if (c.After == Left::AsItWas) {
      EXPECT_EQ(after, game);
    } else {
      EXPECT_EQ(SitesOf(sites, after, AnchorAt), Written(sites, c.Writes, 0xC8));
    }
  }
}
