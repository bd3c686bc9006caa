// Runs the web page in a real browser through the Node driver
// (browser_run.mjs): the page opened from disk or served, a folder or a
// file given to it, keys pressed, and its screen, status and files read.
#ifndef TESTS_WEB_BROWSER_RUN_H
#define TESTS_WEB_BROWSER_RUN_H

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A JSON value of the driver's answers.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } Type = Null;
  double Value = 0;
  std::string Text;
  std::vector<Json> Items;
  std::map<std::string, Json> Fields;

  const Json& operator[](const std::string& name) const;
  int Int() const { return static_cast<int>(Value); }
};

Json ParseJson(const std::string& text);
// text as a JSON string, quotes included.
std::string Quoted(const std::string& text);
std::string Base64(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> FromBase64(const std::string& text);

struct BrowserScreen {
  std::vector<std::string> Rows;  // trailing blanks cut
  int Row = 0;                    // the cursor, from 1
  int Column = 0;
  bool Keys = false;              // the page's keys for the program show
};

struct BrowserEnding {
  BrowserScreen Screen;
  int Status = -1;         // -1 when the run did not end
  std::string Report;      // the failure report line, if any
  std::string Words;       // the exit status in words
  std::string Outcome;     // what the run did to the game's file, in words
  bool InView = false;     // the outcome and the status lie in the viewport
  int Bells = 0;
};

// The download the page offers, as a player saves it by its link.
struct BrowserDownload {
  bool Offered = false;
  std::string Name;        // the name the link saves the file under
  std::string Words;       // the words beside it
  bool InView = false;
  std::vector<uint8_t> Bytes;  // the file it saved
};

// Where the page's screen lies, in CSS pixels.
struct BrowserLayout {
  double PageWidth = 0;    // of the whole page, scrolled or not
  double ViewWidth = 0;
  double Left = 0;         // the screen's rows' text, the widest of them
  double Right = 0;
};

class BrowserRun {
 public:
  // The browser ("chromium", "firefox" or "webkit") started on the page.
  explicit BrowserRun(const std::string& browser);
  ~BrowserRun();

  // Opens the page afresh, from disk, or served from 127.0.0.1 (Chromium
  // gives the origin's private file system only to a served page), at
  // 1280 by 800. Chromium only: wrap is a script that runs in the page
  // before the page's own, and a touch screen of width by height takes the
  // place of the mouse and the window (none for 0).
  void Open(bool served, const std::string& wrap = "", int touchWidth = 0, int touchHeight = 0);
  // Chromium: the folder at path dragged onto the page from the desktop.
  void Drop(const std::string& path);
  // The game's folder (Chromium, served), with these files in it.
  void Folder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
  // The game's file, through the page's file input; or the file at path.
  void File(const std::string& name, const std::vector<uint8_t>& bytes);
  void FileAt(const std::string& path);
  void Run(const std::string& game, const std::string& value);
  // Until the row (from 1) starts with text or the run has ended.
  BrowserScreen WaitFor(int row, const std::string& text);
  void Press(const std::string& key);
  // Chromium: the page's key for the program ("y", "n", "break") tapped.
  void Tap(const std::string& key);
  BrowserEnding Finish();
  BrowserLayout Layout();
  // The download the page offers, saved by its link.
  BrowserDownload Download();
  // A run answered with y once its prompt shows: the milliseconds from the
  // key to its end, by the page's clock; negative when it did not end.
  double TimedRun(const std::string& game, const std::string& value);
  // The download the page offers, or the file of the origin's private
  // file system; none when there is none (the first is then false).
  std::pair<bool, std::vector<uint8_t>> Read(const std::string& name);
  // What an expression gives in the page, a number (-1 for none).
  double Value(const std::string& expression);
  // The words of the page's element of that id; "(hidden)" when hidden.
  std::string Text(const std::string& id);
  void Close();
  // Every request the page made; false where the browser cannot tell
  // (WebKit here).
  std::pair<bool, std::vector<std::string>> Requests();

  // The driver's last error, if any.
  const std::string& Error() const { return error_; }

 private:
  Json Ask(const std::string& command);

  pid_t child_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string pending_;
  std::string error_;
};

BrowserScreen ScreenOf(const Json& answer);

#endif
