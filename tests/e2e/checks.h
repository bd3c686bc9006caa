// The checks that the end-to-end tests share: how a run ended, what its
// report line says, and the wait for the prompt.
#ifndef TESTS_E2E_CHECKS_H
#define TESTS_E2E_CHECKS_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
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
  EXPECT_TRUE(std::regex_match(out, std::regex(std::string("Runtime error ") + digits +
                                               " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << out;
}

// Waits for the warning's prompt with the cursor just after it. Wine's
// console does not send the blanks at the end of a row, so there the row
// is compared without them.
inline bool WaitForPrompt(TerminalRun& run, bool underWine = false, int timeoutMs = TerminalRun::PatientMs) {
  const std::string prompt = underWine ? WithoutTrailingBlanks(expected::Prompt) : expected::Prompt;
  return run.WaitFor(
      [&] {
        const std::string row = underWine ? WithoutTrailingBlanks(run.Row(17)) : run.Row(17);
        return row == prompt && run.CursorColumn() == 65;
      },
      timeoutMs);
}

#endif
