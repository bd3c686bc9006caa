// The checks that the end-to-end tests share: how a run ended, what its
// report line says, and the wait for the prompt.
#ifndef TESTS_E2E_CHECKS_H
#define TESTS_E2E_CHECKS_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/e2e/terminal_run.h"
#include "tests/expected_screens.h"
#include "tests/support.h"

// True when the run exited with code.
inline bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Standard output holds exactly the report line of code.
inline void ExpectReport(const std::string& out, int code) {
  char digits[4];
  snprintf(digits, sizeof digits, "%03d", code);
  EXPECT_TRUE(expected::IsReport(out, digits)) << out;
}

// What a run that did not come where it should shows: its whole screen,
// its standard error, and the Wine processes running at the time (a Wine
// program that never showed its screen waits on one of them).
inline std::string WhereTheRunStands(TerminalRun& run) {
  std::string text;
  if (run.Ended()) text += "the run has ended, wait status " + std::to_string(run.Finish()) + "; ";
  text += "the screen:\n";
  for (const std::string& row : run.Screen()) text += "|" + row + "\n";
  text += "standard error:\n" + run.Stderr() + "\nWine's processes:\n";
  FILE* ps = popen("ps -eo pid,ppid,stat,etime,args | grep -i -e wine -e '\\.exe' | grep -v grep", "r");
  if (ps != nullptr) {
    char line[512];
    while (fgets(line, sizeof line, ps) != nullptr) text += line;
    pclose(ps);
  }
  return text;
}

// Waits for the warning's prompt with the cursor just after it, no longer
// than the run lasts; when it does not come, says where the run stands. Wine's console does not send
// the blanks at the end of a row, so there the row is compared without
// them.
inline bool WaitForPrompt(TerminalRun& run, bool underWine = false, int timeoutMs = TerminalRun::PatientMs) {
  const std::string prompt = underWine ? WithoutTrailingBlanks(expected::Prompt) : expected::Prompt;
  const auto prompted = [&] {
    const std::string row = underWine ? WithoutTrailingBlanks(run.Row(17)) : run.Row(17);
    return row == prompt && run.CursorColumn() == 65;
  };
  // A run that has ended brings no prompt: the wait ends with it, once
  // what it wrote last has been read.
  bool shown = run.WaitFor([&] { return prompted() || run.Ended(); }, timeoutMs);
  shown = prompted() || (shown && run.WaitFor(prompted, 1000));
  if (!shown) {
    ADD_FAILURE() << "no prompt " << (run.Ended() ? "before the run ended" : "in " + std::to_string(timeoutMs) + " ms")
                  << "; " << WhereTheRunStands(run);
  }
  return shown;
}

#endif
