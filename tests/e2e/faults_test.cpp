// What can go wrong in the middle of a run, and what the target holds
// afterwards: exactly its bytes from before, or exactly the patched bytes,
// at its old size, whatever failed, whoever signalled, whatever changed
// the file meanwhile. Faults are injected by strace at chosen system calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/builds.h"
#include "tests/e2e/checks.h"
#include "tests/e2e/strace.h"
#include "tests/e2e/terminal_run.h"
#include "tests/e2e/wine.h"
#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"

namespace {

using namespace expected;

const uint32_t AnchorAt = 5000;
const uint32_t GameSize = 20000;
// A place in the middle of the span that the patch writes: between rows 6
// and 7 of the nine.
const uint32_t MidSpan = AnchorAt + (KeldraSites.Distance[5] + KeldraSites.Distance[6]) / 2;

struct Target {
  std::string Path;
  std::vector<uint8_t> Before;
  std::vector<uint8_t> Patched;  // Before with the nine sites of KELDRA 5
};

// Sets the nine sites of a file whose first signature is at anchor.
void SetSites(std::vector<uint8_t>& file, uint32_t anchor, const SiteBytes& bytes) {
  for (size_t row = 0; row < 9; row++) file[anchor + KeldraSites.Distance[row]] = bytes[row];
}

// A game file with its four signatures spacing bytes apart, and what
// KELDRA 5 makes of it.
Target MakeGame(const std::string& folder, uint32_t anchor = AnchorAt, uint32_t spacing = 1000) {
  Target t{folder + "/RB.EXE", MakeTarget(GameLayout(KeldraSites, anchor, GameSize, 0xC8, spacing)), {}};
  t.Patched = t.Before;
  SetSites(t.Patched, anchor, Written(KeldraSites, 5, 0xC8));
  EXPECT_TRUE(WriteBytes(t.Path, t.Before));
  return t;
}

enum class Outcome { Unchanged, Patched, Damaged };

std::ostream& operator<<(std::ostream& out, Outcome o) {
  return out << (o == Outcome::Unchanged ? "unchanged" : o == Outcome::Patched ? "patched" : "damaged");
}

Outcome OutcomeOf(const Target& t) {
  const std::vector<uint8_t> after = ReadBytes(t.Path);
  if (after == t.Before) return Outcome::Unchanged;
  if (after == t.Patched) return Outcome::Patched;
  return Outcome::Damaged;
}

// One run of keldra with value in folder: the build's program, started
// after the words of prefix (a tracer, a limit, a shell, and their
// options) when there are any, with y typed ahead; under Wine, which drops
// keys typed before it starts, the prompt is answered when it shows
// (AnswerUnderWine).
RunSetup KeldraRun(const std::string& folder, Command prefix = {}, const Build& build = HostBuild,
                   const std::string& value = "5") {
  const Command keldra = build.Keldra();
  prefix.insert(prefix.end(), keldra.begin(), keldra.end());
  prefix.push_back(value);
  RunSetup setup = SetupOf(prefix, folder, build.UnderWine);
  if (!build.UnderWine) setup.TypeAhead = "y";
  return setup;
}

// The calls that keldra 5 makes on the target, from a traced run that
// fails nothing; the target is then written back as it was.
std::vector<Call> TargetCalls(const ScratchDir& dir, const Target& t, const Build& build = HostBuild) {
  const std::string log = dir.File("calls.log");
  {
    TerminalRun run(KeldraRun(dir.Path(), Strace({"-y", "-qq"}, log), build));
    EXPECT_TRUE(ExitedWith(run.Finish(), 0));
  }
  EXPECT_EQ(OutcomeOf(t), Outcome::Patched);
  EXPECT_TRUE(WriteBytes(t.Path, t.Before));
  // A call on a descriptor of the target, or on its name.
  const std::regex onTarget("^\\w+\\((\\d+<[^>]*/RB\\.EXE>|AT_FDCWD<[^>]*>, \"RB\\.EXE\")");
  std::vector<Call> calls;
  for (const LoggedCall& c : CallsOf(log)) {
    if (std::regex_search(c.Text, onTarget)) calls.push_back({c.Name, c.Ordinal});
  }
  return calls;
}

// Waits until the run's scan has begun (its progress line shows), or until
// it has ended (the line is whole and the cursor below it).
bool WaitForScanStart(TerminalRun& run) {
  return run.WaitFor([&] { return run.Row(9).rfind("  Locating Stick Routines.", 0) == 0; });
}
bool WaitForScanEnd(TerminalRun& run) {
  return run.WaitFor([&] { return run.Row(9) == Locating(39) && run.CursorRow() == 10; });
}

// Answers a Windows program's prompt with y once it shows: Wine drops
// keys typed before it starts. False when no prompt came.
bool AnswerUnderWine(TerminalRun& run) {
  if (!WaitForPrompt(run, true)) return false;
  run.Type("y");
  return true;
}

// Runs the program once for each call with the strace options that kill
// it there (run(options, call) makes the run), and checks after each that
// the file is whole. Killed before its write the file is as it was,
// killed at the flush, after the write, it is patched: both must occur.
template <typename Run>
void ExpectWholeAfterEachKill(const Target& t, const std::vector<Call>& calls, Run run) {
  std::map<Outcome, int> outcomes;
  for (const Call& c : calls) {
    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    run(FaultAt(c.Name, "signal=SIGKILL", c.Ordinal), c);
    const Outcome outcome = OutcomeOf(t);
    EXPECT_NE(outcome, Outcome::Damaged) << c.Name << " #" << c.Ordinal;
    outcomes[outcome]++;
  }
  EXPECT_GT(outcomes[Outcome::Unchanged], 0);
  EXPECT_GT(outcomes[Outcome::Patched], 0);
}

// The write's faults are tried on every build of the POSIX program: under
// qemu's user-mode emulator strace sees the ARM programs' system calls as
// the program's.
class WriteFaults : public testing::TestWithParam<Build> {};

INSTANTIATE_TEST_SUITE_P(Builds, WriteFaults, testing::ValuesIn(PosixBuilds), NameOf);

}  // namespace

// SIGKILL can't be caught: at whichever of its calls on the target the
// program dies, the file is whole, patched or not.
TEST_P(WriteFaults, KilledAtAnyCallOnTheTargetLeavesItWholeOrUntouched) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const std::vector<Call> calls = TargetCalls(dir, t, GetParam());
  ASSERT_GE(calls.size(), 15u);
  ExpectWholeAfterEachKill(t, calls, [&](const std::vector<std::string>& kill, const Call& c) {
    TerminalRun run(KeldraRun(dir.Path(), Strace(kill), GetParam()));
    const int status = run.Finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << c.Name << " #" << c.Ordinal << ": " << status;
  });
}

// A failure while the span is written or flushed puts the original bytes
// back before the report; one before it writes nothing. A write that a
// signal interrupts before it wrote a byte is no failure: it is made again.
TEST_P(WriteFaults, FailuresAroundTheWritePutTheOriginalBytesBack) {
  struct Case {
    const char* Call;
    int Nth;
    const char* Error;
    int Code;
    std::string Row9;
    std::string Row10;
  } cases[] = {
      {"write", 1, "EIO", 162, Locating(39), "  RB.EXE Is Unchanged"},
      {"write", 1, "ENOSPC", 101, Locating(39), "  RB.EXE Is Unchanged"},
      {"fsync", 1, "EIO", 162, Locating(39), "  RB.EXE Is Unchanged"},
      {"fsync", 1, "ENOSPC", 101, Locating(39), "  RB.EXE Is Unchanged"},
      {"lseek", -1, "EIO", 162, Locating(39), "  RB.EXE Is Unchanged"},
      {"read", -1, "EIO", 162, Locating(39), ""},
      {"flock", 1, "ENOMEM", 203, "", ""},
      {"write", 1, "EINTR", 0, Locating(39), Patched},
  };
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const std::vector<Call> calls = TargetCalls(dir, t, GetParam());
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    const int when = Nth(calls, c.Call, c.Nth);
    ASSERT_GT(when, 0) << c.Call;
    TerminalRun run(KeldraRun(dir.Path(), Strace(FaultAt(c.Call, std::string("error=") + c.Error, when)),
                              GetParam()));
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, c.Code)) << c.Call << " " << c.Error << ": " << status;
    if (c.Code != 0) {
      ExpectReport(run.Stdout(), c.Code);
    } else {
      EXPECT_EQ(run.Stdout(), "");
    }
    EXPECT_EQ(run.Row(9), c.Row9) << c.Call;
    EXPECT_EQ(run.Row(10), c.Row10) << c.Call << " " << c.Error;
    EXPECT_TRUE(run.ModeRestored());
    EXPECT_EQ(OutcomeOf(t), c.Code == 0 ? Outcome::Patched : Outcome::Unchanged) << c.Call << " " << c.Error;
  }
}

// Every read of the file brings fewer bytes than asked, long before its
// end: the program asks for the rest, and patches as with whole reads.
TEST(Faults, ShortReadsBeforeTheEndAreReadOn) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  TerminalRun run(KeldraRun(dir.Path(), {"/usr/bin/env", std::string("LD_PRELOAD=") + SHORT_READ_SHIM}));
  EXPECT_TRUE(ExitedWith(run.Finish(), 0));
  EXPECT_EQ(run.Row(9), Locating(39));
  EXPECT_EQ(run.Row(10), Patched);
  EXPECT_EQ(run.Stdout(), "");
  EXPECT_EQ(OutcomeOf(t), Outcome::Patched);
}

// A write the system cuts short part way through the span, as a full disk
// does. Here a file-size limit in the middle of the span cuts it: a hole
// that a full tmpfs refuses to fill would read as zeros at the later
// sites, which no copy of the game holds, and the file would be refused
// before any write. The first part is written, the rest is refused; the
// first part goes back.
TEST(Faults, SpanWrittenInPartIsPutBack) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  TerminalRun run(KeldraRun(dir.Path(), {PRLIMIT_PROGRAM, "--fsize=" + std::to_string(MidSpan)}));
  const int status = run.Finish();
  EXPECT_TRUE(ExitedWith(status, 101)) << status;
  ExpectReport(run.Stdout(), 101);
  EXPECT_EQ(run.Row(10), "  RB.EXE Is Unchanged");
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
  // Without the limit the same file is patched.
  TerminalRun again(KeldraRun(dir.Path()));
  EXPECT_TRUE(ExitedWith(again.Finish(), 0));
  EXPECT_EQ(OutcomeOf(t), Outcome::Patched);
}

// The file replaced, shortened or lengthened while it is scanned, or
// between the scan and the write: nothing is written and the file is
// reported as not patched. strace holds the program for two seconds at the
// chosen call, and the test changes the file meanwhile.
TEST(Faults, FileChangedDuringTheRunIsNotWritten) {
  enum Change { Replace, Shorten, Lengthen };
  struct Case {
    const char* Name;
    bool AfterTheScan;
    Change What;
  } cases[] = {
      {"replaced during the scan", false, Replace},   {"shortened during the scan", false, Shorten},
      {"lengthened during the scan", false, Lengthen}, {"replaced after the scan", true, Replace},
      {"shortened after the scan", true, Shorten},     {"lengthened after the scan", true, Lengthen},
  };
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const std::vector<Call> calls = TargetCalls(dir, t);
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    // The third block read of the scan, or the seek to the span.
    const std::string call = c.AfterTheScan ? "lseek" : "read";
    const int when = Nth(calls, call, c.AfterTheScan ? 1 : 3);
    ASSERT_GT(when, 0);
    TerminalRun run(KeldraRun(dir.Path(), Strace(FaultAt(call, "delay_enter=2000000", when))));
    ASSERT_TRUE(c.AfterTheScan ? WaitForScanEnd(run) : WaitForScanStart(run)) << c.Name;
    std::vector<uint8_t> now = t.Before;
    if (c.What == Replace) {
      now = t.Patched;  // another copy of the game, already patched
      const std::string other = dir.File("OTHER");
      ASSERT_TRUE(WriteBytes(other, now));
      ASSERT_EQ(rename(other.c_str(), t.Path.c_str()), 0);
    } else if (c.What == Shorten) {
      now.resize(GameSize / 2);
      ASSERT_EQ(truncate(t.Path.c_str(), GameSize / 2), 0);
    } else {
      now.resize(GameSize + 100, 0x42);
      std::ofstream(t.Path, std::ios::binary | std::ios::app) << std::string(100, '\x42');
    }
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, 0)) << c.Name << ": " << status;
    EXPECT_EQ(run.Row(10), Unrecognized) << c.Name;
    EXPECT_EQ(run.Row(11), NotPatched(KeldraProfile)) << c.Name;
    EXPECT_EQ(run.Row(13), "") << c.Name;
    EXPECT_EQ(run.Stdout(), "");
    EXPECT_TRUE(run.ModeRestored());
    EXPECT_EQ(ReadBytes(t.Path), now) << c.Name;
  }
}

// Two runs on one target, each the POSIX program or the Windows program
// under Wine: the first is held in its scan by strace, at its third read
// of the target (picked out by the file's path); the second, started
// meanwhile, finds the file locked, changes nothing and says so with code
// 33; the first goes on and patches the file whole. A Windows prompt is
// answered when it shows, and a run with Wine in it is held longer, for
// Wine's start.
TEST(Faults, SecondRunAtOnceIsRefusedAndChangesNothing) {
  struct Case {
    const Build& First;
    const Build& Second;
  } cases[] = {
      {HostBuild, HostBuild},
#ifdef KELDRA_EXE
      {WindowsBuild, WindowsBuild},
      {WindowsBuild, HostBuild},
      {HostBuild, WindowsBuild},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.First.Name) + " first, " + c.Second.Name + " second");
    ScratchDir dir;
    const Target t = MakeGame(dir.Path());
    const bool wine = c.First.UnderWine || c.Second.UnderWine;
    TerminalRun a(KeldraRun(
        dir.Path(),
        Strace({"-f", "-qq", "-P", t.Path, "-e", "trace=read", "-e",
                Inject("read", wine ? "delay_enter=15000000" : "delay_enter=3000000", 3)}),
        c.First));
    if (c.First.UnderWine) ASSERT_TRUE(AnswerUnderWine(a));
    ASSERT_TRUE(WaitForScanStart(a));
    {
      TerminalRun b(KeldraRun(dir.Path(), {}, c.Second, "9"));
      if (c.Second.UnderWine) ASSERT_TRUE(AnswerUnderWine(b));
      const int status = b.Finish();
      EXPECT_TRUE(ExitedWith(status, 33)) << status;
      ExpectReport(b.Stdout(), 33);
      if (!c.Second.UnderWine) {
        EXPECT_EQ(b.Row(8), Patching(KeldraProfile));
        EXPECT_EQ(b.Row(9), "");
        EXPECT_TRUE(b.ModeRestored());
      }
      EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
    }
    EXPECT_TRUE(ExitedWith(a.Finish(), 0));
    if (!c.First.UnderWine) EXPECT_EQ(a.Row(12), "Patch Complete");
    EXPECT_EQ(OutcomeOf(t), Outcome::Patched);
  }
}

// Started with standard input and output closed, the program must not
// hand those descriptors to the files it opens: here the target is locked
// by another holder, and the failure report must not land in it.
TEST(Faults, ClosedStandardDescriptorsNeverBecomeTheTarget) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const int holder = open(t.Path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  RunSetup setup = KeldraRun(dir.Path());
  setup.CloseStdinStdout = true;
  TerminalRun run(setup);
  const int status = run.Finish();
  close(holder);
  EXPECT_TRUE(ExitedWith(status, 33)) << status;
  EXPECT_EQ(run.Row(8), Patching(KeldraProfile));
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
}

// Each check has its own fixed place in the report: the same failure gives
// the same line twice, a failure found by another check another place.
TEST(Faults, FailureReportNamesItsCheckSite) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  auto report = [&](bool locked) {
    const int holder = open(t.Path.c_str(), O_RDONLY);
    if (locked) flock(holder, LOCK_EX);
    TerminalRun run(KeldraRun(dir.Path()));
    run.Finish();
    close(holder);
    return run.Stdout();
  };
  const std::string first = report(true);
  ExpectReport(first, 33);
  EXPECT_EQ(report(true), first);
  // A failed read of the span, found by another check.
  const int read = Nth(TargetCalls(dir, t), "read", -1);
  TerminalRun other(KeldraRun(dir.Path(), Strace(FaultAt("read", "error=EIO", read))));
  other.Finish();
  ExpectReport(other.Stdout(), 162);
  EXPECT_NE(other.Stdout().substr(21), first.substr(21));
}

// Signals while the span is written are held off until it is on the disk:
// the file is patched whole either way. The interrupt key takes effect
// after the result line, with ^C; any other signal that ends the program
// ends it at once after the write, with 255 and no report.
TEST(Faults, SignalsDuringTheWriteNeverSplitThePatch) {
  struct Case {
    const char* Signal;
    std::string Row10;
    std::string Row11;
  } cases[] = {{"SIGINT", Patched, "^C"}, {"SIGTERM", "", ""}, {"SIGHUP", "", ""},
               {"SIGQUIT", "", ""},       {"SIGUSR1", "", ""}, {"SIGALRM", "", ""},
               {"SIGXFSZ", "", ""},       {"SIGPWR", "", ""}};
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const int write = Nth(TargetCalls(dir, t), "write", 1);
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    TerminalRun run(KeldraRun(dir.Path(), Strace(FaultAt("write", std::string("signal=") + c.Signal, write))));
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, 255)) << c.Signal << " " << status;
    EXPECT_EQ(run.Row(10), c.Row10) << c.Signal;
    EXPECT_EQ(run.Row(11), c.Row11) << c.Signal;
    EXPECT_EQ(run.Stdout(), "");
    EXPECT_TRUE(run.ModeRestored()) << c.Signal;
    EXPECT_EQ(OutcomeOf(t), Outcome::Patched) << c.Signal;
  }
}

// The interrupt key pressed just before the wait for the key, once the
// program has looked at its flag: strace sends SIGINT as the program
// enters the call that holds the key off before the wait, so it is pending
// when the wait begins. The wait must end at once with ^C and 255 and not
// sit waiting for a key that never comes.
TEST(Faults, InterruptKeyJustBeforeTheKeyWaitEndsTheRun) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const std::string log = dir.File("masks.log");
  {
    RunSetup setup = KeldraRun(dir.Path(), Strace({"-qq", "-e", "trace=rt_sigprocmask"}, log));
    setup.TypeAhead = "n";
    TerminalRun run(setup);
    ASSERT_TRUE(ExitedWith(run.Finish(), 0));
  }
  int before = -1;
  for (const LoggedCall& c : CallsOf(log)) {
    if (c.Text.rfind("rt_sigprocmask(SIG_BLOCK, [INT],", 0) == 0) {
      before = c.Ordinal;
      break;
    }
  }
  ASSERT_GT(before, 0) << "no call that holds the interrupt key off before the key wait";
  RunSetup setup = KeldraRun(dir.Path(), Strace(FaultAt("rt_sigprocmask", "signal=SIGINT", before)));
  setup.TypeAhead = "";
  TerminalRun run(setup);
  EXPECT_TRUE(ExitedWith(run.Finish(), 255));
  EXPECT_EQ(run.Row(17), Prompt + "^C");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
}

// Stopped from outside at the prompt, the program gives the terminal back
// first; continued, it takes its mode again and goes on where it was.
TEST(Faults, StopSignalsGiveTheTerminalBackUntilContinued) {
  for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    ScratchDir dir;
    const Target t = MakeGame(dir.Path());
    RunSetup setup = KeldraRun(dir.Path());
    setup.TypeAhead = "";
    setup.JobControl = true;
    TerminalRun run(setup);
    ASSERT_TRUE(WaitForPrompt(run));
    EXPECT_FALSE(run.ModeRestored());
    run.Signal(signal);
    EXPECT_TRUE(run.WaitFor([&] { return run.Stopped() && run.ModeRestored(); })) << signal;
    run.Signal(SIGCONT);
    EXPECT_TRUE(run.WaitFor([&] { return !run.Stopped() && !run.ModeRestored(); })) << signal;
    run.Type("y");
    EXPECT_TRUE(ExitedWith(run.Finish(), 0)) << signal;
    EXPECT_EQ(run.Row(12), "Patch Complete");
    EXPECT_TRUE(run.ModeRestored());
    EXPECT_EQ(OutcomeOf(t), Outcome::Patched) << signal;
  }
}

// Started in the background of an interactive shell, the program is
// stopped when it sets the terminal's mode; brought to the foreground it
// goes on to the prompt and patches, and the terminal's mode is as before.
TEST(Faults, StartedInTheBackgroundPatchesOnceInTheForeground) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  RunSetup setup = SetupOf({"/bin/bash", "--norc", "--noprofile", "-i"}, dir.Path(), false);
  setup.Environment = {{"PS1", "$ "}, {"HISTFILE", "/dev/null"}, {"INPUTRC", "/dev/null"}};
  setup.StdoutToPipe = false;
  setup.StderrToTerminal = true;
  TerminalRun shell(setup);
  ASSERT_TRUE(shell.WaitFor([&] { return shell.Row(1).rfind("$ ", 0) == 0; })) << shell.Row(1);
  shell.Type("set -b; stty -g > before; clear; " + std::string(KELDRA_PROGRAM) + " 5 &\r");
  ASSERT_TRUE(shell.WaitFor([&] {
    for (const std::string& row : shell.Screen()) {
      if (row.find("Stopped") != std::string::npos) return true;
    }
    return false;
  })) << shell.Row(1);
  shell.Type("fg\r");
  ASSERT_TRUE(WaitForPrompt(shell))
      << shell.Row(1) << "|" << shell.Row(2);
  shell.Type("y");
  ASSERT_TRUE(shell.WaitFor([&] { return shell.Row(12) == "Patch Complete"; })) << shell.Row(10);
  shell.Type("echo status=$?; stty -g > after; exit\r");
  EXPECT_TRUE(ExitedWith(shell.Finish(), 0));
  bool sawStatus = false;
  for (const std::string& row : shell.Screen()) sawStatus = sawStatus || row == "status=0";
  EXPECT_TRUE(sawStatus);
  EXPECT_EQ(OutcomeOf(t), Outcome::Patched);
  EXPECT_EQ(ReadBytes(dir.File("after")), ReadBytes(dir.File("before")));
}

namespace {

// A helper process that holds a hold on the target, taken by take on its
// own descriptor of it, until the object goes; Held() is false when the
// hold could not be taken.
class Holder {
 public:
  template <typename Take>
  Holder(const std::string& path, int flags, Take take) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // A lease's holder is told of a breaker by SIGIO, which would end it.
      signal(SIGIO, SIG_IGN);
      const int fd = open(path.c_str(), flags);
      const char answer = fd >= 0 && take(fd) ? '1' : '0';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = '0';
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == '1';
    close(ready[0]);
  }
  ~Holder() { Release(); }
  bool Held() const { return held_; }
  // Gives the hold up: the helper ends.
  void Release() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

bool RecordLock(int fd, int command, short type, off_t start, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, command, &lock) == 0;
}

}  // namespace

// The open of the target blocks (a lease held by another program, as a
// slow share would): the interrupt key ends the run there as at the
// prompt, with ^C, status 255, no report and the file as it was.
TEST(Faults, InterruptKeyInABlockedOpenEndsWith255) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const Holder lease(t.Path, O_RDONLY, [](int fd) { return fcntl(fd, F_SETLEASE, F_RDLCK) == 0; });
  if (!lease.Held()) GTEST_SKIP() << "no leases on this file system";
  TerminalRun run(KeldraRun(dir.Path()));
  ASSERT_TRUE(run.WaitFor([&] { return run.Row(8) == Patching(KeldraProfile); }));
  // Long enough for the open to be waiting on the lease.
  usleep(300 * 1000);
  run.Type("\x03");
  const int status = run.Finish();
  EXPECT_TRUE(ExitedWith(status, 255)) << status;
  EXPECT_EQ(run.Row(9), "^C");
  EXPECT_EQ(run.Stdout(), "");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
}

// Keys typed after the prompt and before the interrupt key are thrown
// away with the run, so that the shell that follows does not read them as
// a command. The terminal here keeps typed keys at the interrupt key, as
// one set with stty noflsh does; the open waits on a lease meanwhile.
TEST(Faults, KeysTypedBeforeTheInterruptKeyAreThrownAway) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const Holder lease(t.Path, O_RDONLY, [](int fd) { return fcntl(fd, F_SETLEASE, F_RDLCK) == 0; });
  if (!lease.Held()) GTEST_SKIP() << "no leases on this file system";
  RunSetup setup = KeldraRun(dir.Path());
  setup.KeepInputAtInterrupt = true;
  TerminalRun run(setup);
  ASSERT_TRUE(run.WaitFor([&] { return run.Row(8) == Patching(KeldraProfile); }));
  run.Type("rm -rf *\r\x03");
  EXPECT_TRUE(ExitedWith(run.Finish(), 255));
  EXPECT_EQ(run.Row(9), "^C");
  EXPECT_EQ(run.UnreadInput(), "");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
}

// POSIX record locks that other programs hold on the target, classic and
// open-file-description ones, on a part or all of it: the run stops with
// 33 and writes nothing.
TEST(Faults, RecordLocksOfOtherProgramsRefuseTheRun) {
  struct Case {
    const char* Name;
    int Flags;
    int Command;
    short Type;
    off_t Start;
    off_t Length;
  } cases[] = {
      {"fcntl write lock on one byte", O_RDWR, F_SETLK, F_WRLCK, 100, 1},
      {"fcntl read lock on the whole file", O_RDONLY, F_SETLK, F_RDLCK, 0, 0},
      {"open-file-description write lock far up", O_RDWR, F_OFD_SETLK, F_WRLCK, 0x7FFFFFFF00000000, 1},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const Target t = MakeGame(dir.Path());
    const Holder holder(t.Path, c.Flags,
                        [&](int fd) { return RecordLock(fd, c.Command, c.Type, c.Start, c.Length); });
    ASSERT_TRUE(holder.Held()) << c.Name;
    TerminalRun run(KeldraRun(dir.Path()));
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, 33)) << c.Name << ": " << status;
    ExpectReport(run.Stdout(), 33);
    EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged) << c.Name;
  }
}

// Standard output is the target itself, opened by the shell for reading
// and writing or for appending, in a run that fails: the report stays out
// of the game's file, and the exit status still tells the failure.
TEST(Faults, ReportNeverLandsInTheTarget) {
  for (const char* redirection : {"1<>RB.EXE", ">>RB.EXE"}) {
    for (bool readOnly : {false, true}) {
      // Only root can open a read-only file for the redirection.
      if (readOnly && geteuid() != 0) continue;
      ScratchDir dir;
      const Target t = MakeGame(dir.Path());
      const Holder holder(t.Path, O_RDWR, [](int fd) { return RecordLock(fd, F_OFD_SETLK, F_WRLCK, 0, 0); });
      if (readOnly) chmod(t.Path.c_str(), 0444);
      TerminalRun run(KeldraRun(dir.Path(), {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirection}));
      const int status = run.Finish();
      EXPECT_TRUE(ExitedWith(status, readOnly ? 5 : 33)) << redirection << ": " << status;
      EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged) << redirection << (readOnly ? " read-only" : " locked");
    }
  }
}

// A target on a file system that is read-only for real: the open for
// reading and writing is refused, which is a write-protected disk (150).
TEST(Faults, ReadOnlyFileSystemFailsWith150) {
  ScratchDir dir;
  const std::string mount = dir.File("disk");
  ASSERT_EQ(mkdir(mount.c_str(), 0755), 0);
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "no tmpfs mount here (needs root): " << strerror(errno);
  }
  struct Unmount {
    std::string Path;
    ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
  } unmount{mount};
  const Target t = MakeGame(mount);
  ASSERT_EQ(::mount("tmpfs", mount.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0) << strerror(errno);
  TerminalRun run(KeldraRun(mount));
  const int status = run.Finish();
  EXPECT_TRUE(ExitedWith(status, 150)) << status;
  ExpectReport(run.Stdout(), 150);
  EXPECT_EQ(run.Row(8), Patching(KeldraProfile));
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
}

namespace {

// keldra 5 under strace with the options, the target's writes and
// flushes traced into log. Cut short, it runs with a file-size limit in
// the middle of its span: the span's one write stops there, which a full
// disk does too (101), and the second write puts the first part back.
RunSetup TracedWrites(const std::string& folder, const std::string& log, const std::vector<std::string>& options,
                      bool cutShort) {
  Command prefix = Strace({"-qq", "-P", folder + "/RB.EXE", "-e", "trace=write,fsync"}, log);
  prefix.insert(prefix.end(), options.begin(), options.end());
  if (cutShort) prefix.insert(prefix.end(), {PRLIMIT_PROGRAM, "--fsize=" + std::to_string(MidSpan)});
  return KeldraRun(folder, prefix);
}

}  // namespace

// Signals that would end the program, sent at the very start of the
// span's write or of the write that puts the originals back, wait until
// that write is done and on the disk: after the patch the run ends with
// 255 once the flush is made; in the undo the run puts the file back and
// reports the first failure, the signal never coming through.
TEST(Faults, EndingSignalsWaitForTheWriteAndTheUndo) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const std::string log = dir.File("trace.log");
  for (const char* signal : {"SIGTERM", "SIGHUP", "SIGQUIT", "SIGUSR1"}) {
    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    TerminalRun write(
        TracedWrites(dir.Path(), log, {"-e", Inject("write", std::string("signal=") + signal, 1)}, false));
    const int written = write.Finish();
    EXPECT_TRUE(ExitedWith(written, 255)) << signal << " " << written;
    EXPECT_TRUE(LogHas(log, "fsync")) << signal << ": the run ended before the flush";
    EXPECT_EQ(write.Stdout(), "");
    EXPECT_TRUE(write.ModeRestored()) << signal;
    EXPECT_EQ(OutcomeOf(t), Outcome::Patched) << signal;

    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    TerminalRun undo(
        TracedWrites(dir.Path(), log, {"-e", Inject("write", std::string("signal=") + signal, 2)}, true));
    const int undone = undo.Finish();
    EXPECT_TRUE(ExitedWith(undone, 101)) << signal << " " << undone;
    ExpectReport(undo.Stdout(), 101);
    EXPECT_EQ(undo.Row(10), "  RB.EXE Is Unchanged") << signal;
    EXPECT_TRUE(undo.ModeRestored()) << signal;
    EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged) << signal;
  }
}

// The span's write is cut short part way and the write that would put the
// first part back fails as well: the file is not as it was, so the console
// must not say so; the report carries the first failure's code.
TEST(Faults, FailedUndoIsNotReportedAsUnchanged) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  TerminalRun run(TracedWrites(dir.Path(), "/dev/null", {"-e", Inject("write", "error=EIO", 2)}, true));
  const int status = run.Finish();
  EXPECT_TRUE(ExitedWith(status, 101)) << status;
  ExpectReport(run.Stdout(), 101);
  EXPECT_EQ(run.Row(9), Locating(39));
  EXPECT_EQ(run.Row(10), "");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(OutcomeOf(t), Outcome::Damaged);
}

// One byte of the first signature changed in place between the scan and
// the write (strace holds the seek to the span): the file is no longer the
// one recognised, and nothing is written.
TEST(Faults, SignatureChangedAfterTheScanIsNotWritten) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const int seek = Nth(TargetCalls(dir, t), "lseek", 1);
  ASSERT_GT(seek, 0);
  for (uint32_t byte = 0; byte < 3; byte++) {
    ASSERT_TRUE(WriteBytes(t.Path, t.Before));
    TerminalRun run(KeldraRun(dir.Path(), Strace(FaultAt("lseek", "delay_enter=1500000", seek))));
    ASSERT_TRUE(WaitForScanEnd(run)) << byte;
    std::vector<uint8_t> now = t.Before;
    now[AnchorAt + byte] ^= 0x40;
    const int fd = open(t.Path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &now[AnchorAt + byte], 1, AnchorAt + byte), 1);
    close(fd);
    const int status = run.Finish();
    EXPECT_TRUE(ExitedWith(status, 0)) << byte << ": " << status;
    EXPECT_EQ(run.Row(10), Unrecognized) << byte;
    EXPECT_EQ(run.Row(11), NotPatched(KeldraProfile)) << byte;
    EXPECT_EQ(ReadBytes(t.Path), now) << byte;
  }
}

// A sparse file of 4 GiB and a few kilobytes, its signatures and sites in
// its first kilobytes: its size does not fit 32 bits, and cut to them it
// would look like a small game file. It is no game executable, and it is
// not written.
TEST(Faults, FileOver4GiBIsNotTakenForASmallOne) {
  ScratchDir dir;
  const std::string path = dir.File("RB.EXE");
  const uint32_t head = 4096;
  const std::vector<uint8_t> game = MakeTarget(GameLayout(KeldraSites, 100, head, 0xC8, 10));
  ASSERT_TRUE(WriteBytes(path, game));
  const off_t size = 0x100000000LL + head;
  if (truncate(path.c_str(), size) != 0) GTEST_SKIP() << "no sparse file of 4 GiB here: " << strerror(errno);
  TerminalRun run(KeldraRun(dir.Path()));
  const int status = run.Finish(120000);
  EXPECT_TRUE(ExitedWith(status, 0)) << status;
  EXPECT_EQ(run.Row(10), Unrecognized);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> after(head);
  EXPECT_EQ(pread(fd, after.data(), head, 0), static_cast<ssize_t>(head));
  struct stat info;
  fstat(fd, &info);
  close(fd);
  EXPECT_EQ(after, game);
  EXPECT_EQ(info.st_size, size);
}

// Files near and past the 2 GiB that a 32-bit position holds: sparse
// files whose signatures lie near the end. Where the last sites would lie
// past 2 GiB the file is too short for them; a file of 2 GiB or more is
// no game executable. Neither is written.
TEST(Faults, FilesNearAndPast2GiBAreNotPatched) {
  struct Case {
    const char* Name;
    int64_t Size;
    size_t Dots;
  } cases[] = {{"2 GiB less one byte", 0x7FFFFFFF, 39}, {"2 GiB", 0x80000000LL, 0},
               {"3 GiB", 0xC0000000LL, 0}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path = dir.File("RB.EXE");
    // The first signature 300 bytes before 2 GiB: the first five sites
    // fit below it, the last four not.
    const int64_t anchor = 0x7FFFFFFF - 300;
    const int64_t tailAt = anchor - 1000;
    std::vector<uint8_t> tail(1300, 0);
    for (int64_t at : {anchor, anchor + 10, anchor + 20, anchor + 30}) {
      const uint8_t signature[3] = {0xBA, 0x01, 0x02};
      for (int i = 0; i < 3; i++) tail[static_cast<size_t>(at - tailAt + i)] = signature[i];
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.Size), 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), tailAt), static_cast<ssize_t>(tail.size()));
    TerminalRun run(KeldraRun(dir.Path()));
    const int status = run.Finish(120000);
    std::vector<uint8_t> after(tail.size());
    const ssize_t got = pread(fd, after.data(), after.size(), tailAt);
    struct stat info;
    fstat(fd, &info);
    close(fd);
    EXPECT_TRUE(ExitedWith(status, 0)) << c.Name << ": " << status;
    EXPECT_EQ(run.Stdout(), "") << c.Name;
    EXPECT_EQ(run.Row(9), Locating(c.Dots)) << c.Name;
    EXPECT_EQ(run.Row(10), Unrecognized) << c.Name;
    EXPECT_EQ(got, static_cast<ssize_t>(tail.size()));
    EXPECT_EQ(after, tail) << c.Name;
    EXPECT_EQ(info.st_size, c.Size) << c.Name;
  }
}

#ifdef KELDRA_EXE
namespace {

// How long a traced Windows run may take to its prompt and to its end:
// Wine starting under strace makes some ten thousand system calls, and
// with four suites at once on the machine that took over a minute.
const int TracedWineMs = 180000;

// keldra.exe 5 under Wine, under strace with the given options, its log
// written to log and its calls on the target picked out by the file's
// path; the prompt is answered when it shows. With stopsAtTracedOnly,
// strace stops Wine's processes only at the calls the options trace (a
// seccomp filter), not at every one, which makes a run that traces one
// call some four times faster; its when= then counts another way than
// the log of an untraced run does, so a run that takes its ordinal from
// such a log stops at every call.
int WindowsRun(const ScratchDir& dir, const Target& t, const std::string& log,
               const std::vector<std::string>& options, std::string* stdoutText = nullptr,
               std::string* row10 = nullptr, bool stopsAtTracedOnly = false) {
  std::vector<std::string> words = {"-f", "-qq", "-P", t.Path};
  if (stopsAtTracedOnly) words.push_back("--seccomp-bpf");
  Command tracer = Strace(words, log);
  tracer.insert(tracer.end(), options.begin(), options.end());
  TerminalRun run(KeldraRun(dir.Path(), tracer, WindowsBuild));
  if (!WaitForPrompt(run, true, TracedWineMs)) return -1;
  run.Type("y");
  const int status = run.Finish(TracedWineMs);
  if (stdoutText != nullptr) *stdoutText = run.Stdout();
  if (row10 != nullptr) *row10 = run.Row(10);
  return status;
}

}  // namespace

// SIGKILL at the Windows program's calls on the target around the write:
// the read of the span, the write and the flush. The file is whole,
// patched or not. (Each run under Wine and strace takes
// seconds, so the calls before, the same core's as on POSIX, are left to
// the POSIX program's test.)
TEST(WindowsFaults, KilledAroundTheWriteLeavesTheTargetWholeOrUntouched) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const std::string log = dir.File("calls.log");
  ASSERT_TRUE(ExitedWith(WindowsRun(dir, t, log, {}), 0));
  ASSERT_EQ(OutcomeOf(t), Outcome::Patched);
  const std::vector<LoggedCall> logged = CallsOf(log);
  int reads = 0;
  for (const LoggedCall& c : logged) reads += c.Name == "read";
  std::vector<Call> calls;
  for (const LoggedCall& c : logged) {
    if ((c.Name == "read" && c.Ordinal == reads) || c.Name == "write" || c.Name == "fsync") {
      calls.push_back({c.Name, c.Ordinal});
    }
  }
  ASSERT_EQ(calls.size(), 3u);
  ExpectWholeAfterEachKill(t, calls, [&](const std::vector<std::string>& kill, const Call&) {
    WindowsRun(dir, t, "/dev/null", kill);
  });
}

// The Windows program's write or flush of the target fails (strace picks
// the call out by the file's path): the original bytes go back before
// the report. Wine makes an input or output error there a drive not
// ready (152).
TEST(WindowsFaults, FailuresAroundTheWritePutTheOriginalBytesBack) {
  for (const std::string call : {"write", "fsync"}) {
    ScratchDir dir;
    const Target t = MakeGame(dir.Path());
    std::string report, row10;
    const int status = WindowsRun(dir, t, "/dev/null", FaultAt(call, "error=EIO", 1), &report, &row10, true);
    EXPECT_TRUE(ExitedWith(status, 152)) << call << ": " << status;
    ExpectReport(report, 152);
    EXPECT_EQ(row10, "  RB.EXE Is Unchanged") << call;
    EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged) << call;
  }
}

// The Windows program's standard output is the target, in a run that
// fails because another program holds a record lock on it: no report in
// the file, the code in the exit status.
TEST(WindowsFaults, ReportNeverLandsInTheTarget) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const Holder holder(t.Path, O_RDWR, [](int fd) { return RecordLock(fd, F_OFD_SETLK, F_WRLCK, 0, 0); });
  ASSERT_TRUE(holder.Held());
  TerminalRun run(KeldraRun(dir.Path(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >>RB.EXE"}, WindowsBuild));
  ASSERT_TRUE(AnswerUnderWine(run));
  const int status = run.Finish();
  EXPECT_TRUE(ExitedWith(status, 33)) << status;
  EXPECT_EQ(OutcomeOf(t), Outcome::Unchanged);
}

// Keys typed after the prompt and before Ctrl-C are thrown away with the
// run: the console that the program shares with the launcher (which
// stands for the shell that started it) holds none of them afterwards.
// The target is made large (sparse) so that the scan goes on for seconds
// under Wine; the keys are typed once it shows its first dot, and then
// the launcher sends Ctrl-C.
TEST(WindowsFaults, KeysTypedBeforeCtrlCAreThrownAway) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const off_t size = off_t{1} << 30;
  ASSERT_EQ(truncate(t.Path.c_str(), size), 0);
  // The launcher starts the program by its Windows path.
  std::string program = std::string("Z:") + KELDRA_EXE;
  std::replace(program.begin(), program.end(), '/', '\\');
  TerminalRun run(SetupOf({WINE_PROGRAM, LAUNCHER_EXE, "ignore", program, "5"}, dir.Path(), true));
  ASSERT_TRUE(AnswerUnderWine(run));
  ASSERT_TRUE(run.WaitFor([&] { return run.Row(9).rfind(Locating(1), 0) == 0; }));
  run.Type("abc");
  ASSERT_TRUE(WriteBytes(dir.File("CTRL-C"), {}));
  EXPECT_TRUE(ExitedWith(run.Finish(), 255));
  const std::string row = run.Row(9);
  EXPECT_EQ(row.substr(row.size() - 2), "^C") << row;
  EXPECT_LT(row.size(), Locating(39).size() + 2) << row;
  EXPECT_EQ(run.Stdout(), "");
  struct stat info;
  ASSERT_EQ(stat(t.Path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, size);
  std::vector<uint8_t> head(t.Before.size());
  std::ifstream(t.Path, std::ios::binary).read(reinterpret_cast<char*>(head.data()),
                                               static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, t.Before);
}

// Under Wine a lock that another program holds on a part of the file does
// not stop a run, as the documents say: Wine checks no read or write
// against such locks (Windows does, and fails them with 33).
TEST(WindowsFaults, UnderWineALockOnPartOfTheFileDoesNotStopTheRun) {
  ScratchDir dir;
  const Target t = MakeGame(dir.Path());
  const Holder holder(t.Path, O_RDWR, [](int fd) { return RecordLock(fd, F_OFD_SETLK, F_WRLCK, 0, 8192); });
  ASSERT_TRUE(holder.Held());
  TerminalRun run(KeldraRun(dir.Path(), {}, WindowsBuild));
  ASSERT_TRUE(AnswerUnderWine(run));
  EXPECT_TRUE(ExitedWith(run.Finish(), 0));
  EXPECT_EQ(OutcomeOf(t), Outcome::Patched);
}
#endif
