// Failure, heap, command-line and process services on POSIX.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/posix/host.h"
#include "platform/report.h"

static uint8_t PendingFailure = 0;
static int ArgumentCount = 0;
static char** Arguments = nullptr;

void SetFailure(uint8_t code) { PendingFailure = code; }

void SetCommandLine(int argc, char** argv) {
  ArgumentCount = argc;
  Arguments = argv;
}

uint8_t FailureCodeFor(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EBADF:
      return 103;
    case EROFS:
      return 150;  // write-protected disk
    case ENXIO:
    case ENODEV:
      return 152;  // drive not ready
    case EIO:
      return 162;  // general failure
    case ENOMEM:
      return 203;
  }
  return OtherHostErrorCode;
}

// The command tail is the arguments joined by blanks, as a DOS command
// interpreter would pass them; the first argument is its first run of
// characters above code 32.
void FirstArgument(char argument[256]) {
  int length = 0;
  bool started = false;
  for (int i = 1; i < ArgumentCount; i++) {
    for (const char* p = Arguments[i];; p++) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c > 32 && length < 255) {
        argument[length++] = static_cast<char>(c);
        started = true;
      } else if (started && (c <= 32)) {
        argument[length] = 0;
        return;
      }
      if (c == 0) break;
    }
  }
  argument[length] = 0;
}

FailureSite SiteOf(const void* codeAddress) {
  Dl_info info;
  uintptr_t offset = reinterpret_cast<uintptr_t>(codeAddress);
  if (dladdr(codeAddress, &info) != 0 && info.dli_fbase != nullptr) {
    offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
  }
  FailureSite site;
  site.Segment = static_cast<uint16_t>(offset >> 16);
  site.Offset = static_cast<uint16_t>(offset & 0xFFFF);
  return site;
}

__attribute__((noinline)) void FailureCheck() {
  if (PendingFailure == 0) return;
  FailRun(PendingFailure, SiteOf(__builtin_return_address(0)));
}

__attribute__((noinline)) void* AllocateBlock(uint16_t size) {
  void* block = malloc(size);
  if (block == nullptr) FailRun(203, SiteOf(__builtin_return_address(0)));
  return block;
}

void ReleaseBlock(void* block, uint16_t) { free(block); }

static void AddSignals(sigset_t& set) {
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
}

void HoldInterrupts() {
  sigset_t set;
  AddSignals(set);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

// A termination request held off meanwhile is delivered here, and its
// handler ends the run.
void ReleaseInterrupts() {
  sigset_t set;
  AddSignals(set);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

static struct sigaction SavedInterrupt, SavedTerminate, SavedHangUp;
static bool SignalsInstalled = false;

static void OnInterruptKey(int) { BreakRequested = 1; }

static void OnTermination(int) {
  RestoreConsole();
  RestoreSignals();
  _exit(255);
}

void InstallSignals() {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the interrupt key must cut a waiting key read short.
  action.sa_flags = 0;
  action.sa_handler = OnInterruptKey;
  sigaction(SIGINT, &action, &SavedInterrupt);
  action.sa_handler = OnTermination;
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  sigaction(SIGTERM, &action, &SavedTerminate);
  sigaction(SIGHUP, &action, &SavedHangUp);
  SignalsInstalled = true;
}

void RestoreSignals() {
  if (!SignalsInstalled) return;
  SignalsInstalled = false;
  sigaction(SIGINT, &SavedInterrupt, nullptr);
  sigaction(SIGTERM, &SavedTerminate, nullptr);
  sigaction(SIGHUP, &SavedHangUp, nullptr);
}

// Writes the report line to standard output.
static void WriteReport(uint8_t code, FailureSite site) {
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

// Termination requests stay blocked from here to the exit, so that the
// ending cannot be cut short half-way.
static void GiveBack() {
  HoldInterrupts();
  RestoreConsole();
  RestoreSignals();
}

void EndRun(uint8_t status) {
  GiveBack();
  _exit(status);
}

void FailRun(uint8_t code, FailureSite site) {
  GiveBack();
  WriteReport(code, site);
  _exit(code);
}
