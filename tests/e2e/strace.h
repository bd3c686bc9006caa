// Runs under strace: the words that start it before a program, the
// options that fault one call, and the calls of its log.
#ifndef TESTS_E2E_STRACE_H
#define TESTS_E2E_STRACE_H

#include <string>
#include <vector>

#include "tests/e2e/builds.h"

// One system call of a run: its name and its ordinal among the run's
// calls of that name, as strace's when= counts them.
struct Call {
  std::string Name;
  int Ordinal;
};

// A call of a strace log, with its text from the name on (a line of
// strace -f begins with the process number, which is left out).
struct LoggedCall {
  std::string Name;
  int Ordinal;
  std::string Text;
};

// strace with its log written to log and the options, as the words before
// the program it starts.
Command Strace(const std::vector<std::string>& options, const std::string& log = "/dev/null");

// The option that makes what happen at the when-th call of name: an
// error, a signal, a delay.
std::string Inject(const std::string& name, const std::string& what, int when);

// The options that trace only calls of name and inject what at the
// when-th one.
std::vector<std::string> FaultAt(const std::string& name, const std::string& what, int when);

// The calls of a log, in order.
std::vector<LoggedCall> CallsOf(const std::string& log);
bool LogHas(const std::string& log, const std::string& name);

// The ordinal of the n-th call of name among calls (n = -1: the last), or
// -1 when there is none.
int Nth(const std::vector<Call>& calls, const std::string& name, int n);

#endif
