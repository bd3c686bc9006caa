// The MS-DOS programs on a real DOS kernel: FreeDOS booted in qemu, keys
// pressed on its keyboard, the screen read from its memory.
#include <gtest/gtest.h>


#include "tests/dos/freedos_run.h"
#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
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
  enum class After { Unchanged, Patched, Restored };
  enum class Where { Folder, ReadOnly, WriteProtectedFloppy, None };
  struct Case {
    const char* Name;
    const TargetProfile& Profile;
    std::string Command;
    std::vector<std::string> Before;
    Where Target;
    uint32_t Size;                 // the target's size: a large one scans for long
    std::vector<KeysWhen> Keys;
    int ExitCode;
    const char* Report;            // the code in the report, or none
    int Row;                       // the program's last screen row (1-based) and what it holds
    std::string Text;              // with a trailing '*', the row's start, and ^C at its end
    After File;
  };
  const std::string prompt = "(Y/N)?";
  const std::string scan = "Locating Stick Routines";
  const Case cases[] = {
      {"patch", KeldraProfile, "KELDRA 5", {}, Where::Folder, 9000, {{prompt, KeyY}}, 0, nullptr, 12,
       "Patch Complete", After::Patched},
      {"restore", VansorProfile, "VANSOR 0", {}, Where::Folder, 9000, {{prompt, KeyY}}, 0, nullptr, 12,
       "Patch Complete", After::Restored},
      {"cancel", KeldraProfile, "KELDRA 5", {}, Where::Folder, 9000, {{prompt, KeyN}}, 0, nullptr, 19,
       "Patch Cancelled", After::Unchanged},
      {"missing", VansorProfile, "VANSOR 5", {}, Where::None, 0, {{prompt, KeyY}}, 0, nullptr, 8,
       "Patch Not Installed", After::Unchanged},
      {"read-only", KeldraProfile, "KELDRA 5", {}, Where::ReadOnly, 9000, {{prompt, KeyY}}, 5, "005", 8,
       Patching(KeldraProfile), After::Unchanged},
      // Ctrl-C typed at the prompt is a key: it cancels.
      {"Ctrl-C at the prompt", VansorProfile, "VANSOR 5", {}, Where::Folder, 9000, {{prompt, CtrlC}}, 0,
       nullptr, 19, "Patch Cancelled", After::Unchanged},
      // Ctrl-Break ends the run with ^C and 255, and DOS neither prints a
      // second ^C nor asks whether to end the batch file.
      {"Ctrl-Break at the prompt", KeldraProfile, "KELDRA 5", {}, Where::Folder, 9000, {{prompt, CtrlBreak}},
       255, nullptr, 17, Prompt + "^C", After::Unchanged},
      {"Ctrl-Break at VANSOR's prompt", VansorProfile, "VANSOR 5", {}, Where::Folder, 9000,
       {{prompt, CtrlBreak}}, 255, nullptr, 17, Prompt + "^C", After::Unchanged},
      {"Ctrl-Break in the scan", KeldraProfile, "KELDRA 5", {}, Where::Folder, 12 << 20,
       {{prompt, KeyY}, {scan, CtrlBreak}}, 255, nullptr, 9, Locating(0) + "*", After::Unchanged},
      // With BREAK ON, DOS notices Ctrl-C during the scan's reads.
      {"Ctrl-C in the scan", VansorProfile, "VANSOR 5", {"BREAK ON"}, Where::Folder, 12 << 20,
       {{prompt, KeyY}, {scan, CtrlC}}, 255, nullptr, 9, Locating(0) + "*", After::Unchanged},
      // A write-protected floppy: DOS refuses the write; 150, the report,
      // the file as it was, and no question from DOS.
      {"write-protected floppy", KeldraProfile, "C:\\KELDRA 5", {}, Where::WriteProtectedFloppy, 9000,
       {{prompt, KeyY}}, 150, "150", 10, "  RB.EXE Is Unchanged", After::Unchanged},
      {"write-protected floppy, VANSOR", VansorProfile, "C:\\VANSOR 0", {}, Where::WriteProtectedFloppy, 9000,
       {{prompt, KeyY}}, 150, "150", 10, "  AP.EXE Is Unchanged", After::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeDosRun dos(FREEDOS_FLOPPY);
    const SiteTable& sites = GameOf(c.Profile).Sites;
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
    switch (c.File) {
      case After::Unchanged:
        EXPECT_EQ(after, game);
        break;
      case After::Patched:
      case After::Restored:
        EXPECT_EQ(SitesOf(sites, after, AnchorAt), Written(sites, c.File == After::Patched ? 5 : 0, 0xC8));
        break;
    }
  }
}
