// The process on POSIX: the place of a check, the signals and their hold,
// and the end of a run.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/internal.h"
#include "platform/shared/report.h"

// The program's own ELF header, where the linker puts it: the first byte
// of the program as loaded, whether it is linked statically or not, at a
// fixed address or wherever the loader put it.
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));

// A site is the code's distance from the program's first byte, so that
// one check gives the same site in every run.
FailureSite PortSiteOf(const void* codeAddress) {
  const uintptr_t offset =
      reinterpret_cast<uintptr_t>(codeAddress) - reinterpret_cast<uintptr_t>(__ehdr_start);
  FailureSite site;
  site.Segment = static_cast<uint16_t>(offset >> 16);
  site.Offset = static_cast<uint16_t>(offset & 0xFFFF);
  return site;
}

// Signals whose default action ends the program; the interrupt key, which
// stands for Ctrl-Break, is handled apart. A crash of the program itself
// (SIGSEGV and the like) ends the run the same way, the terminal given
// back.
static const int EndingSignals[] = {
    SIGHUP,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1,
    SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
    SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#if defined(SIGPOLL) && defined(__linux__)
    SIGPOLL,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Signals whose default action stops the program (SIGSTOP aside, which
// cannot be caught).
static const int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

template <typename F>
static void ForEachHandledSignal(F f) {
  for (int signal : EndingSignals) f(signal);
  for (int signal : StopSignals) f(signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) f(signal);
#endif
}

// Every handled signal but the interrupt key, which only sets a flag.
static void HeldSignals(sigset_t& set) {
  sigemptyset(&set);
  ForEachHandledSignal([&](int signal) { sigaddset(&set, signal); });
}

void HoldInterrupts() {
  sigset_t set;
  HeldSignals(set);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

// A signal held off meanwhile is delivered here, and its handler ends or
// stops the run.
void ReleaseInterrupts() {
  sigset_t set;
  HeldSignals(set);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

static void OnInterruptKey(int) { BreakRequested = 1; }

static void OnEndingSignal(int) {
  EndConsoleLine();
  RestoreConsole();
  _exit(InterruptedStatus);
}

static struct sigaction StopAction;

// The terminal gets its mode back, then the signal's own default action
// stops the program; once it continues, the program's mode is set again.
static void OnStopSignal(int signal) {
  const int savedErrno = errno;
  SuspendConsole();
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // Stopped here until SIGCONT; a process group without a parent to
  // resume it never stops, and goes on at once.
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &StopAction, nullptr);
  ResumeConsole();
  errno = savedErrno;
}

void InstallSignals() {
  struct sigaction action = {};
  // No SA_RESTART: the interrupt key must cut a waiting key read short.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterruptKey;
  sigaction(SIGINT, &action, nullptr);
  // While one handler runs, no other may end or stop the program.
  HeldSignals(action.sa_mask);
  StopAction = action;
  StopAction.sa_handler = OnStopSignal;
  action.sa_handler = OnEndingSignal;
  for (int signal : EndingSignals) sigaction(signal, &action, nullptr);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) sigaction(signal, &action, nullptr);
#endif
  for (int signal : StopSignals) sigaction(signal, &StopAction, nullptr);
  // A closed standard output costs the report line, never the exit status.
  signal(SIGPIPE, SIG_IGN);
}

// Writes the report line to standard output, unless standard output is
// the target itself (keldra 5 >>RB.EXE): the line must not land in the
// game's file. The exit status still tells the failure.
void PortWriteReport(uint8_t code, FailureSite site) {
  if (IsNamedFile(STDOUT_FILENO)) return;
  const ReportLine line = FormatReport(code, site);
  const char* p = line.Text;
  size_t left = sizeof line.Text - 1;
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void PortSettleRun() { RestoreConsole(); }

void PortLeaveWith(uint8_t status) { _exit(status); }
