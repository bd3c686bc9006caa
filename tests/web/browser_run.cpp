/*
 * Drives a real browser for the web tests through a Node child process. The constructor starts the
 * driver on two pipes, Ask writes a command as one line of JSON and waits for one line back, and
 * the public methods wrap Ask and turn the answer into plain structs. A failure is added to error_
 * and gives an empty object, from which the wrappers read their fallback values. Answers are
 * matched to commands by order alone. The destructor ends the driver's input and waits for it to
 * exit.
 */
#include "tests/web/browser_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// How long one command may take: a browser's first start on a cold,
// loaded machine of two cores takes seconds.
const int PatientMs = 120000;

// The monotonic clock keeps the deadlines right when the system time is set during a run.
long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A field of an answer, or the value of none when it is not there or of
// another kind: the driver's answers are checked, never read as 0 or "".
template <typename T>
T Field(const Json& answer, const char* name, T none) {
  const auto found = answer.find(name);
  // A null counts as absent, and a value that does not convert to T ends in the catch below.
  if (found == answer.end() || found->is_null()) return none;
  try {
    return found->get<T>();
  } catch (const Json::exception&) {
    return none;
  }
}

BrowserScreen ScreenIn(const Json& answer) {
  BrowserScreen screen;
  screen.Rows = Field<std::vector<std::string>>(answer, "rows", {});
  screen.Row = Field(answer, "row", 0);
  screen.Column = Field(answer, "column", 0);
  screen.Keys = Field(answer, "keys", false);
  return screen;
}

}  // namespace

// Three bytes make four characters. A last group of one or two bytes is filled up with zero bits
// and marked with =: the byte 4D gives "TQ==", the bytes 4D 61 give "TWE=".
std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = bytes[i];
    const uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t group = a << 16 | b << 8 | c;
    // The shift binds tighter than the &, so this takes the top six of the group's 24 bits.
    out += Alphabet[group >> 18 & 63];
    out += Alphabet[group >> 12 & 63];
    out += i + 1 < bytes.size() ? Alphabet[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? Alphabet[group & 63] : '=';
  }
  return out;
}

// Characters outside the alphabet are skipped, the = padding among them, and fewer than eight bits
// left at the end are dropped. For "TQ==", T (19) and Q (16) make the 12 bits 4D0; the shift by 4
// gives the byte 4D.
std::vector<uint8_t> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* at = c == 0 ? nullptr : std::char_traits<char>::find(Alphabet, 64, c);
    if (at == nullptr) continue;
    // The group is never cleared: older bits move up and out of the unsigned value, and the cast
    // to a byte below cuts off those still there.
    group = group << 6 | static_cast<uint32_t>(at - Alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  return out;
}

BrowserRun::BrowserRun(const std::string& browser) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  // A failed fork leaves -1 here, which Ask reports as "no driver" and the destructor takes as
  // nothing to wait for.
  child_ = fork();
  if (child_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // If the child kept the writing end of its own input, it would not see that input end when the
    // parent closes to_.
    close(in[1]);
    close(out[0]);
    if (browser == "webkit") {
      execlp(NODE_PROGRAM, NODE_PROGRAM, BROWSER_DRIVER, PUPPETEER_DIR, "webkit", MINIBROWSER_PROGRAM, WEB_PAGE,
             WEBKIT_DRIVER_PROGRAM, XVFB_PROGRAM, static_cast<char*>(nullptr));
    }
    const char* program = browser == "chromium" ? CHROMIUM_PROGRAM : FIREFOX_PROGRAM;
    execlp(NODE_PROGRAM, NODE_PROGRAM, BROWSER_DRIVER, PUPPETEER_DIR, browser.c_str(), program, WEB_PAGE, AXE_SCRIPT,
           static_cast<char*>(nullptr));
    // Reached only when the program could not be started. _exit skips the exit handlers and
    // buffered output copied from the test process.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this end, read would not report the end of the driver's output after the
  // driver had gone.
  close(out[1]);
  to_ = in[1];
  from_ = out[0];
  // Writing to a driver that has ended now makes write fail, which Ask reports, instead of killing
  // the tests. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
}

BrowserRun::~BrowserRun() {
  if (child_ <= 0) return;
  close(to_);
  // The driver closes the browser once its input ends.
  const long deadline = NowMs() + 20000;
  int status;
  // Looks every 20 ms whether the driver has exited, as a plain waitpid could block for good on
  // one that hangs.
  while (waitpid(child_, &status, WNOHANG) == 0) {
    if (NowMs() > deadline) {
      kill(child_, SIGKILL);
      // After the kill a blocking wait is fine, and it keeps the dead child from staying behind as
      // a zombie.
      waitpid(child_, &status, 0);
      break;
    }
    usleep(20000);
  }
  close(from_);
}

void BrowserRun::Failed(const std::string& command, const std::string& error) {
  if (!error_.empty()) error_ += "\n";
  // A command can carry a whole file in Base64, so only its first 80 characters go into the
  // message.
  error_ += command.substr(0, 80) + ": " + error;
}

Json BrowserRun::Ask(const std::string& name, const Json& argument, Json more) {
  // The command's name first, as the driver reads it.
  nlohmann::ordered_json ordered;
  // Plain Json sorts its keys and would put "byKey" before "file".
  ordered[name] = argument;
  for (const auto& [field, value] : more.items()) ordered[field] = value;
  const std::string command = ordered.dump();
  // dump() writes no line breaks of its own and escapes those within strings, so the newline added
  // here is the only one and marks the end of the command.
  const std::string line = command + "\n";
  if (child_ <= 0 || write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    Failed(command, "no driver");
    return Json::object();
  }
  const long deadline = NowMs() + PatientMs;
  for (;;) {
    // One read may bring part of a line or more than one, so bytes collect in pending_ and what
    // follows the newline stays there.
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      // With exceptions switched off, text that does not parse gives a discarded value, which is
      // no object and fails the check below.
      const Json answer = Json::parse(pending_.substr(0, end), nullptr, false);
      // Taken out before the answer is judged, so that a bad one is not read again for the next
      // command.
      pending_.erase(0, end + 1);
      if (!answer.is_object()) {
        Failed(command, "its answer is not a JSON object");
        return Json::object();
      }
      const std::string error = Field<std::string>(answer, "error", "");
      if (error.empty()) return answer;
      Failed(command, error);
      return Json::object();
    }
    const long left = deadline - NowMs();
    struct pollfd ready = {from_, POLLIN, 0};
    // Waits only for the time left, so an answer that trickles in cannot stretch the deadline.
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
      Failed(command, "no answer");
      return Json::object();
    }
    char chunk[65536];
    const ssize_t n = read(from_, chunk, sizeof chunk);
    // 0 means the driver closed its output, which would otherwise make this loop spin.
    if (n <= 0) {
      Failed(command, "the driver ended");
      return Json::object();
    }
    pending_.append(chunk, static_cast<size_t>(n));
  }
}

void BrowserRun::Open(bool served, const std::string& wrap, int touchWidth, int touchHeight) {
  BrowserOpening opening;
  opening.Served = served;
  opening.Wrap = wrap;
  opening.TouchWidth = touchWidth;
  opening.TouchHeight = touchHeight;
  Open(opening);
}

void BrowserRun::Open(const BrowserOpening& opening) {
  // Options go into the command only when they are set; a touch height without a positive width is
  // ignored.
  Json more = Json::object();
  if (!opening.Wrap.empty()) more["wrap"] = opening.Wrap;
  if (opening.TouchWidth > 0) more["touch"] = {opening.TouchWidth, opening.TouchHeight};
  if (opening.Dark) more["dark"] = true;
  if (opening.ReducedMotion) more["reducedMotion"] = true;
  Ask("open", opening.Served ? "served" : "file", more);
}

void BrowserRun::Drop(const std::string& path, bool taken) { Ask("drop", path, {{"taken", taken}}); }

void BrowserRun::Click(const std::string& selector) { Ask("click", selector); }

int BrowserRun::TabTo(const std::string& id, const std::string& key, int most) {
  return Field(Ask("tabTo", {id, key, most}), "pressed", -1);
}

void BrowserRun::FileAt(const std::string& path) {
  // The null stands where File sends the bytes. In a path without a slash, rfind gives npos, which
  // plus 1 wraps to 0 and keeps the whole name.
  Ask("file", {path.substr(path.rfind('/') + 1), nullptr, path});
}

void BrowserRun::PickAt(const std::string& path, const std::string& byKey, bool taken) {
  Json more = {{"pick", true}, {"taken", taken}};
  if (!byKey.empty()) more["byKey"] = byKey;
  Ask("file", {path.substr(path.rfind('/') + 1), nullptr, path}, more);
}

void BrowserRun::Tap(const std::string& key) { Ask("tap", key); }

BrowserLayout BrowserRun::Layout() {
  const Json answer = Ask("layout", true);
  BrowserLayout layout;
  // The fallback's type picks the type read: -1.0 keeps fractions, where a plain -1 would read an
  // int.
  layout.PageWidth = Field(answer, "pageWidth", -1.0);
  layout.ViewWidth = Field(answer, "viewWidth", -1.0);
  layout.Left = Field(answer, "left", -1.0);
  layout.Right = Field(answer, "right", -1.0);
  return layout;
}

std::vector<BrowserBox> BrowserRun::Boxes(const std::string& selector) {
  // Json::array spells out a list of one, since braces around a single value may yield just that
  // value.
  const Json answer = Ask("boxes", Json::array({selector}));
  std::vector<BrowserBox> boxes;
  // On a const Json, [] with a key that is not there is undefined, so contains has to come first.
  if (!answer.contains("boxes") || !answer["boxes"].contains(selector)) return boxes;
  for (const Json& box : answer["boxes"][selector]) {
    boxes.push_back({Field(box, "left", 0.0), Field(box, "top", 0.0), Field(box, "width", 0.0),
                     Field(box, "height", 0.0)});
  }
  return boxes;
}

std::vector<bool> BrowserRun::InView(const std::vector<std::string>& ids, bool now) {
  const std::vector<bool> seen = Field<std::vector<bool>>(Ask("inView", ids, {{"now", now}}), "inView", {});
  // The result has one entry for each id whatever came back, so callers may index it by id; an
  // answer of another length counts as none in view.
  return seen.size() == ids.size() ? seen : std::vector<bool>(ids.size(), false);
}

BrowserCopy BrowserRun::Copy() {
  const Json answer = Ask("copy", true);
  BrowserCopy copy;
  copy.Lines = Field<std::vector<std::string>>(answer, "lines", {});
  copy.Shows = Field(answer, "shows", false);
  copy.FontSize = Field(answer, "fontSize", 0.0);
  // A missing answer reads as cut, so it cannot pass for text that fits.
  copy.Cut = Field(answer, "cut", true);
  copy.Role = Field<std::string>(answer, "role", "");
  copy.Relevant = Field<std::string>(answer, "relevant", "");
  return copy;
}

std::string BrowserRun::Focused() {
  const Json answer = Ask("focused", true);
  const std::string id = Field<std::string>(answer, "id", "");
  // Falls back from the id to the tag, and to "(none)" when the answer has neither.
  return id.empty() ? Field<std::string>(answer, "tag", "(none)") : id;
}

std::pair<std::string, std::string> BrowserRun::Colors() {
  const Json answer = Ask("colors", true);
  if (!answer.contains("body")) return {"", ""};
  return {Field<std::string>(answer["body"], "color", ""), Field<std::string>(answer["body"], "background", "")};
}

std::vector<std::string> BrowserRun::AxeViolations() {
  const Json answer = Ask("axe", true);
  std::vector<std::string> found;
  if (!answer.contains("violations")) {
    // A missing answer is listed as a violation, so an empty list means that axe-core did answer.
    found.push_back("no answer from axe-core: " + error_);
    return found;
  }
  for (const Json& v : answer["violations"]) {
    // Each entry is expected to be an array of three strings; at() and get() throw on another
    // shape.
    found.push_back(v.at(0).get<std::string>() + " (" + v.at(1).get<std::string>() + "): " +
                    v.at(2).get<std::string>());
  }
  return found;
}

BrowserDownload BrowserRun::Download(const std::string& byKey, const std::string& keep) {
  Json more = Json::object();
  if (!byKey.empty()) more["byKey"] = byKey;
  if (!keep.empty()) more["keep"] = keep;
  // A null in place of the file name asks for the download; Read uses the same command with a
  // name.
  const Json answer = Ask("read", nullptr, more);
  BrowserDownload download;
  // Whether a download is offered hangs on "name", while the name kept below comes from "saved".
  download.Offered = answer.contains("name") && answer["name"].is_string();
  download.Name = Field<std::string>(answer, "saved", "");
  download.Words = Field<std::string>(answer, "words", "");
  download.InView = Field(answer, "inView", false);
  if (answer.contains("data") && answer["data"].is_string()) download.Bytes = FromBase64(answer["data"]);
  return download;
}

std::string BrowserRun::Text(const std::string& id) {
  const Json answer = Ask("text", id);
  // The fallback tells a text that is not there from one that is empty.
  return Field<std::string>(answer, "text", "(hidden)");
}

void BrowserRun::Folder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  Json list = Json::array();
  for (const auto& [name, bytes] : files) list.push_back({name, Base64(bytes)});
  Ask("folder", list);
}

void BrowserRun::File(const std::string& name, const std::vector<uint8_t>& bytes) {
  Ask("file", {name, Base64(bytes)});
}

void BrowserRun::Type(const std::string& value) { Ask("type", value); }

void BrowserRun::Run(const std::string& game, const std::string& value) { Ask("run", {game, value}); }

BrowserScreen BrowserRun::WaitFor(int row, const std::string& text) {
  return ScreenIn(Ask("wait", {row, text}));
}

void BrowserRun::Press(const std::string& key) { Ask("press", key); }

void BrowserRun::Press(const std::vector<std::string>& keys) { Ask("press", keys); }

BrowserEnding BrowserRun::Finish() {
  const Json answer = Ask("finish", true);
  BrowserEnding ending;
  ending.Screen = ScreenIn(answer);
  // 0 is a real exit status and a real count of bells, so -1 stands for no answer in both.
  ending.Status = Field(answer, "status", -1);
  ending.Report = Field<std::string>(answer, "report", "");
  ending.Words = Field<std::string>(answer, "words", "");
  ending.Outcome = Field<std::string>(answer, "outcome", "");
  ending.InView = Field(answer, "inView", false);
  ending.Bells = Field(answer, "bells", -1);
  return ending;
}

std::pair<double, double> BrowserRun::TimedRun(const std::string& game, const std::string& value) {
  const Json answer = Ask("timed", {game, value});
  return {Field(answer, "ms", -1.0), Field(answer, "scanMs", -1.0)};
}

std::pair<bool, std::vector<uint8_t>> BrowserRun::Read(const std::string& name) {
  const Json answer = Ask("read", name);
  // The flag separates a file that could not be read from an empty one, which gives true and no
  // bytes.
  if (!answer.contains("data") || !answer["data"].is_string()) return {false, {}};
  return {true, FromBase64(answer["data"])};
}

double BrowserRun::Value(const std::string& expression) {
  // -1 is also what an expression without a numeric value gives, so it should not be a result the
  // caller expects.
  return Field(Ask("value", expression), "value", -1.0);
}

void BrowserRun::Close() { Ask("close", true); }

std::pair<bool, std::vector<std::string>> BrowserRun::Requests() {
  const Json answer = Ask("requests", true);
  // False means that no list came back; true with an empty list means that the page made no
  // requests.
  if (!answer.contains("requests") || !answer["requests"].is_array()) return {false, {}};
  return {true, answer["requests"].get<std::vector<std::string>>()};
}
