/*
 * Builds the words that run a program under strace and fault a call, and turns the log back into
 * calls. Calls are numbered per name as when= counts them, so one found in a log can be faulted in
 * a later run.
 */
#include "tests/e2e/strace.h"

#include <fstream>
#include <map>
#include <regex>

Command Strace(const std::vector<std::string>& options, const std::string& log) {
  Command words = {STRACE_PROGRAM, "-o", log};
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

std::string Inject(const std::string& name, const std::string& what, int when) {
  return "inject=" + name + ":" + what + ":when=" + std::to_string(when);
}

std::vector<std::string> FaultAt(const std::string& name, const std::string& what, int when) {
  return {"-e", "trace=" + name, "-e", Inject(name, what, when)};
}

std::vector<LoggedCall> CallsOf(const std::string& log) {
  std::vector<LoggedCall> calls;
  std::map<std::string, int> seen;
  const std::regex call("^(?:[0-9]+ +)?(([a-z0-9_]+)\\(.*)$");
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // Signal and exit lines and the resumed halves of split calls don't match. open, read, open
    // get 1, 1, 2.
    if (std::regex_match(line, m, call)) calls.push_back({m[2], ++seen[m[2]], m[1]});
  }
  return calls;
}

bool LogHas(const std::string& log, const std::string& name) {
  for (const LoggedCall& c : CallsOf(log)) {
    if (c.Name == name) return true;
  }
  return false;
}

int Nth(const std::vector<Call>& calls, const std::string& name, int n) {
  std::vector<int> ordinals;
  for (const Call& c : calls) {
    if (c.Name == name) ordinals.push_back(c.Ordinal);
  }
  if (ordinals.empty()) return -1;
  if (n < 0) return ordinals.back();
  // With ordinals {3, 7}, n = 2 gives 7 and n = 3 gives -1.
  return n <= static_cast<int>(ordinals.size()) ? ordinals[static_cast<size_t>(n - 1)] : -1;
}
