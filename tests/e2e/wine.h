// Running the Windows programs under Wine on the terminal harness.
#ifndef TESTS_E2E_WINE_H
#define TESTS_E2E_WINE_H

#include <string>

#include "tests/e2e/terminal_run.h"

// What a run under Wine needs besides its command: the prefix the suite
// made for it, and the terminal as its console. Wine shows the console on
// the first of standard output and standard error that is a terminal, so
// standard error goes there and standard output keeps the report.
// The variables are the build's WINE_ENVIRONMENT, which the prefix's
// start takes too: NAME=VALUE words apart by '|'.
inline void WineEnvironment(RunSetup& setup) {
#ifdef WINE_PROGRAM
  setup.Environment = {{"DISPLAY", ""}};
  const std::string words = WINE_ENVIRONMENT;
  for (size_t start = 0; start < words.size();) {
    size_t end = words.find('|', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    const size_t equals = word.find('=');
    setup.Environment.push_back({word.substr(0, equals), word.substr(equals + 1)});
    start = end + 1;
  }
#endif
  setup.RawTerminal = true;
  setup.StderrToTerminal = true;
}

#endif
