// Shared test helpers: scratch folders and a console captured through a pipe.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/internal.h"

// text without its trailing blanks, as a row of a screen is compared.
inline std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Each of the rows without its trailing blanks.
inline std::vector<std::string> WithoutTrailingBlanks(std::vector<std::string> rows) {
  for (std::string& row : rows) row = WithoutTrailingBlanks(row);
  return rows;
}

// A fresh folder that is removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/patcher-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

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
