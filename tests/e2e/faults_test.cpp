// What can go wrong in the middle of a run: a file shortened during the
// scan, a termination request or hang-up during the scan, and write
// failures at a patch site. The terminal is given back every time, and the
// target is fully patched or unchanged, except after a failed site write,
// where the sites before it stay written and none after it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "patcher/profile.h"
#include "tests/e2e/terminal_run.h"
#include "tests/expected_screens.h"
#include "tests/support.h"
#include "tools/fixture.h"

namespace {

const uint32_t AnchorAt = 5000;
const uint32_t Big = 64 * 1024 * 1024;

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

struct Target {
  std::string Path;
  std::vector<uint8_t> Before;
};

Target MakeGame(const ScratchDir& dir, uint32_t size) {
  Target t{dir.File("RB.EXE"), MakeTarget(GameTarget(KeldraProfile, AnchorAt, size))};
  EXPECT_TRUE(WriteFile(t.Path, t.Before));
  return t;
}

// The nine site bytes of a KELDRA 5 patch of a fresh game file.
const std::vector<uint8_t> PatchedSites = {132, 132, 0x2C, 5, 0x79, 132, 132, 255, 132};

std::vector<uint8_t> Sites(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> sites;
  for (const PatchSite& s : KeldraProfile.PatchTable) sites.push_back(file.at(AnchorAt + s.Distance));
  return sites;
}

// Unchanged, or changed at the nine sites exactly as a patch writes them.
bool FullyPatchedOrUnchanged(const Target& t) {
  const std::vector<uint8_t> after = ReadFile(t.Path);
  if (after == t.Before) return true;
  if (after.size() != t.Before.size() || Sites(after) != PatchedSites) return false;
  std::vector<uint8_t> masked = after;
  for (const PatchSite& s : KeldraProfile.PatchTable) masked[AnchorAt + s.Distance] = t.Before[AnchorAt + s.Distance];
  return masked == t.Before;
}

RunSetup Answered(const ScratchDir& dir, std::vector<std::string> args,
               const char* program = KELDRA_PROGRAM) {
  RunSetup setup;
  setup.Program = program;
  setup.Arguments = std::move(args);
  setup.Directory = dir.Path();
  setup.TypeAhead = "y";
  return setup;
}

bool Scanning(const TerminalRun& run) {
  return run.Row(9).rfind("  Locating Stick Routines.", 0) == 0;
}

}  // namespace

TEST(Faults, FileShortenedDuringTheScanEndsThePassCleanly) {
  ScratchDir dir;
  const Target t = MakeGame(dir, Big);
  TerminalRun run(Answered(dir, {"5"}));
  ASSERT_TRUE(run.WaitFor([&] { return Scanning(run); }));
  ASSERT_EQ(truncate(t.Path.c_str(), Big / 2), 0);
  const int status = run.Finish(60000);
  EXPECT_TRUE(ExitedWith(status, 0)) << status;
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(run.Stdout(), "");
  // The pass ended at the new end, about half-way along the dot line, and
  // the file, every site of which lies before the cut, was patched.
  const std::string dots = run.Row(9).substr(26);
  EXPECT_LT(dots.size(), 39u) << run.Row(9);
  EXPECT_EQ(dots, std::string(dots.size(), '.'));
  const std::vector<uint8_t> after = ReadFile(t.Path);
  ASSERT_EQ(after.size(), Big / 2);
  EXPECT_EQ(Sites(after), PatchedSites);
  EXPECT_EQ(run.Row(10), expected::Patched);
}

TEST(Faults, TerminationOrHangUpDuringTheScanEndsWith255) {
  for (int signal : {SIGTERM, SIGHUP}) {
    ScratchDir dir;
    const Target t = MakeGame(dir, Big);
    TerminalRun run(Answered(dir, {"5"}));
    ASSERT_TRUE(run.WaitFor([&] { return Scanning(run); }));
    run.Signal(signal);
    const int status = run.Finish(60000);
    EXPECT_TRUE(ExitedWith(status, 255)) << signal << " " << status;
    EXPECT_TRUE(run.ModeRestored());
    EXPECT_EQ(run.Stdout(), "");
    EXPECT_TRUE(FullyPatchedOrUnchanged(t));
  }
}

// The ordinal, among the program's write calls, of the write at the fourth
// patch site, told by a traced run that fails nothing; the target is
// written back as it was.
int FourthSiteWrite(const ScratchDir& dir, const Target& t) {
  const std::string log = dir.File("writes.log");
  {
    TerminalRun run(
        Answered(dir, {"-o", log, "-y", "-e", "trace=write", KELDRA_PROGRAM, "5"}, STRACE_PROGRAM));
    if (!ExitedWith(run.Finish(), 0)) return -1;
  }
  int ordinal = 0;
  int siteWrites = 0;
  int fourthSite = -1;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("write(", 0) != 0) continue;
    ordinal++;
    if (line.find("RB.EXE>") != std::string::npos && ++siteWrites == 4) fourthSite = ordinal;
  }
  if (siteWrites != 9 || !WriteFile(t.Path, t.Before)) return -1;
  return fourthSite;
}

// strace makes one write fail: the one at the fourth patch site.
TEST(Faults, FailedSiteWriteKeepsTheEarlierSites) {
  struct Case {
    const char* Error;
    const char* Code;
  } cases[] = {{"EIO", "162"}, {"ENOSPC", "101"}, {"EROFS", "150"}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const Target t = MakeGame(dir, 20000);
    const int fourthSite = FourthSiteWrite(dir, t);
    ASSERT_GT(fourthSite, 0);
    RunSetup setup = Answered(dir, {"-o", "/dev/null", "-e", "trace=write", "-e",
                                 std::string("inject=write:error=") + c.Error +
                                     ":when=" + std::to_string(fourthSite),
                                 KELDRA_PROGRAM, "5"},
                           STRACE_PROGRAM);
    TerminalRun run(setup);
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, std::stoi(c.Code))) << c.Error << " " << status;
    EXPECT_TRUE(std::regex_match(run.Stdout(), std::regex(std::string("Runtime error ") + c.Code +
                                                          " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << run.Stdout();
    EXPECT_TRUE(run.ModeRestored());
    EXPECT_EQ(run.Row(10), "");
    const std::vector<uint8_t> sites = Sites(ReadFile(t.Path));
    const std::vector<uint8_t> before = Sites(t.Before);
    for (int row = 0; row < 9; row++) {
      EXPECT_EQ(sites[row], row < 3 ? PatchedSites[row] : before[row]) << c.Error << " row " << row;
    }
  }
}

// Signals while the sites are written: all nine are written either way.
// The interrupt key takes effect after the result line, with ^C; a
// termination request or hang-up waits for the last site, then ends the
// run at once.
TEST(Faults, SignalsDuringTheSiteWritesNeverSplitThePatch) {
  struct Case {
    const char* Signal;
    std::string Row10;
    std::string Row11;
  } cases[] = {{"SIGINT", expected::Patched, "^C"}, {"SIGTERM", "", ""}, {"SIGHUP", "", ""}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const Target t = MakeGame(dir, 20000);
    const int fourthSite = FourthSiteWrite(dir, t);
    ASSERT_GT(fourthSite, 0);
    TerminalRun run(Answered(dir, {"-o", "/dev/null", "-e", "trace=write", "-e",
                                   std::string("inject=write:signal=") + c.Signal +
                                       ":when=" + std::to_string(fourthSite),
                                   KELDRA_PROGRAM, "5"},
                             STRACE_PROGRAM));
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, 255)) << c.Signal << " " << status;
    EXPECT_EQ(run.Row(10), c.Row10) << c.Signal;
    EXPECT_EQ(run.Row(11), c.Row11) << c.Signal;
    EXPECT_EQ(run.Stdout(), "");
    EXPECT_TRUE(run.ModeRestored());
    EXPECT_EQ(Sites(ReadFile(t.Path)), PatchedSites) << c.Signal;
  }
}
