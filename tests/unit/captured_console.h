// The console of the POSIX services, its output captured through a pipe,
// for the tests that run the program logic in the test's own process.
#ifndef TESTS_UNIT_CAPTURED_CONSOLE_H
#define TESTS_UNIT_CAPTURED_CONSOLE_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/internal.h"

// Console output goes into a pipe that Take() drains.
class CapturedConsole {
 public:
  CapturedConsole() {
    if (pipe(fds_) != 0) std::abort();
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    AttachConsole(fds_[1]);
  }
  ~CapturedConsole() {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Take() {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds_[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    return text;
  }

 private:
  int fds_[2];
};

#endif
