// The checks that the end-to-end tests share: how a run ended and what its
// report line says.
#ifndef TESTS_E2E_CHECKS_H
#define TESTS_E2E_CHECKS_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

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

#endif
