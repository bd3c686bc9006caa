// What the web tests share: the game files they give the page, and the
// steps of a run as a player takes them.
#ifndef TESTS_WEB_WEB_SUPPORT_H
#define TESTS_WEB_WEB_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/support.h"
#include "tests/web/browser_run.h"
#include "tools/fixture/fixture.h"

namespace expected {

inline const uint32_t AnchorAt = 5000;

inline const Game& Keldra = KeldraGame;
inline const Game& Vansor = VansorGame;

inline std::vector<uint8_t> GameFile(const Game& game, uint32_t anchor = AnchorAt) {
  return MakeTarget(GameLayout(game.Sites, anchor, 20000));
}

inline bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The screen's words as the copy below it gives them: each row without
// its blanks at either end, up to the last row that holds any.
inline std::vector<std::string> WordsOf(const Rows& screen) {
  std::vector<std::string> words;
  for (const std::string& row : screen) {
    const size_t first = row.find_first_not_of(' ');
    words.push_back(first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') - first + 1));
  }
  while (!words.empty() && words.back().empty()) words.pop_back();
  return words;
}

// The page as a phone or a tablet opens it: a touch screen of that size,
// no folder picker.
inline void OpenOnATouchScreen(BrowserRun& browser, int width, int height) {
  browser.Open(false, "delete window.showDirectoryPicker;", width, height);
}

// A run of the game's program with the value, its prompt answered with
// key once it shows; how it ended.
inline BrowserEnding AnsweredRun(BrowserRun& browser, const std::string& game, const std::string& value,
                          const std::string& key) {
  browser.Run(game, value);
  browser.WaitFor(17, WithoutTrailingBlanks(Prompt));
  browser.Press(key);
  return browser.Finish();
}

}  // namespace expected

#endif
