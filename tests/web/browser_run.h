// Runs the web page in a real browser through the Node driver
// (browser_run.mjs): the page opened from disk or served, a folder or a
// file given to it, keys pressed, and its screen, status and files read.
#ifndef TESTS_WEB_BROWSER_RUN_H
#define TESTS_WEB_BROWSER_RUN_H

#include <sys/types.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

using Json = nlohmann::json;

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
  int Status = -1;         // -1 when the run did not end, or none was started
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

// An element's box, in CSS pixels.
struct BrowserBox {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The copy of the screen's words below it.
struct BrowserCopy {
  std::vector<std::string> Lines;
  bool Shows = false;      // to the eye, not only to a screen reader
  double FontSize = 0;     // CSS pixels
  bool Cut = false;        // a line wider than the copy, or the copy than the view
  std::string Role;
  std::string Relevant;    // its aria-relevant
};

// How the page is opened.
struct BrowserOpening {
  bool Served = false;     // from 127.0.0.1, else from disk
  std::string Wrap;        // Chromium: a script run before the page's own
  int TouchWidth = 0;      // Chromium: a touch screen of this size, none for 0
  int TouchHeight = 0;
  bool Dark = false;       // Chromium: the system's dark setting
  bool ReducedMotion = false;  // Chromium: the system asks for less motion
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
  void Open(const BrowserOpening& opening);
  // Chromium: the folder at path dragged onto the page from the desktop;
  // taken: whether the page must take it.
  void Drop(const std::string& path, bool taken = true);
  // The game's folder (Chromium, served), with these files in it.
  void Folder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
  // The game's file, through the page's file input; or the file at path.
  void File(const std::string& name, const std::vector<uint8_t>& bytes);
  void FileAt(const std::string& path);
  // The file at path picked as a player does: the input clicked (or byKey
  // pressed on it) and the browser's chooser answered. taken: whether the
  // page must take it (it refuses a pick while a run is on).
  void PickAt(const std::string& path, const std::string& byKey = "", bool taken = true);
  // The value typed into its field.
  void Type(const std::string& value);
  // The game chosen, the value typed, Run pressed.
  void Run(const std::string& game, const std::string& value);
  // Until the row (from 1) starts with text or the run has ended.
  BrowserScreen WaitFor(int row, const std::string& text);
  void Press(const std::string& key);
  // Keys in turn, as close together as the browser takes them.
  void Press(const std::vector<std::string>& keys);
  // Chromium: the page's key for the program ("y", "n", "break") tapped.
  void Tap(const std::string& key);
  // The element clicked with the mouse.
  void Click(const std::string& selector);
  // key ("Tab", "Shift+Tab") pressed until the element of that id (a
  // radio: game-VALUE) has the focus: how many times; -1 when it did not
  // come there in most presses.
  int TabTo(const std::string& id, const std::string& key = "Tab", int most = 30);
  BrowserEnding Finish();
  BrowserLayout Layout();
  // The boxes of the elements a selector finds.
  std::vector<BrowserBox> Boxes(const std::string& selector);
  // Whether the elements of these ids (or selectors) lie in the viewport,
  // once the page has scrolled them there (now: as it stands, at once).
  std::vector<bool> InView(const std::vector<std::string>& ids, bool now = false);
  BrowserCopy Copy();
  // The id of the element that has the focus (a radio: game-VALUE), or
  // its tag.
  std::string Focused();
  // The computed colours of the body's text and background, as CSS gives
  // them ("rgb(r, g, b)").
  std::pair<std::string, std::string> Colors();
  // axe-core's violations of impact moderate or above: "ID (IMPACT): WHERE".
  std::vector<std::string> AxeViolations();
  // The download the page offers, saved by its link: clicked, or byKey
  // pressed on it once it has the focus. keep (Chromium and Firefox): the
  // path the file saved is kept at, its bytes not read.
  BrowserDownload Download(const std::string& byKey = "", const std::string& keep = "");
  // A run answered with y once its prompt shows: the milliseconds from the
  // key to its end, and of its scan, by the page's clock; negative when it
  // did not end.
  std::pair<double, double> TimedRun(const std::string& game, const std::string& value);
  // The download the page offers, or the file of the origin's private
  // file system, or the file at name when it is a path; none when there
  // is none (the first is then false).
  std::pair<bool, std::vector<uint8_t>> Read(const std::string& name);
  // What an expression gives in the page, a number (-1 for none).
  double Value(const std::string& expression);
  // The words of the page's element of that id; "(hidden)" when hidden.
  std::string Text(const std::string& id);
  void Close();
  // Every request the page made; false where the browser cannot tell
  // (WebKit here).
  std::pair<bool, std::vector<std::string>> Requests();

  // Every error of the driver's since the browser started, each with its
  // command; none when all went well.
  const std::string& Error() const { return error_; }

 private:
  // One command, {name: argument} with more fields, and its answer; an
  // answer the driver did not give, or an error, is an empty object.
  Json Ask(const std::string& name, const Json& argument, Json more = Json::object());
  void Failed(const std::string& command, const std::string& error);

  pid_t child_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string pending_;
  std::string error_;
};

#endif
