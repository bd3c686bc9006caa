// What every kind of test shares: scratch folders, and rows compared
// without their trailing blanks.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

#endif
