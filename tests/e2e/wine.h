// Running the Windows programs under Wine on the terminal harness.
#ifndef TESTS_E2E_WINE_H
#define TESTS_E2E_WINE_H

#include "tests/e2e/terminal_run.h"

// What a run under Wine needs besides its command: the prefix the suite
// made for it, and the terminal as its console. Wine shows the console on
// the first of standard output and standard error that is a terminal, so
// standard error goes there and standard output keeps the report.
inline void WineEnvironment(RunSetup& setup) {
#ifdef WINE_PROGRAM
  setup.Environment = {{"WINEPREFIX", WINE_PREFIX},  {"WINEDEBUG", "-all"},
                       {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"},
                       {"LANG", "C.UTF-8"},          {"HOME", WINE_HOME},
                       {"DISPLAY", ""}};
#endif
  setup.RawTerminal = true;
  setup.StderrToTerminal = true;
}

#endif
