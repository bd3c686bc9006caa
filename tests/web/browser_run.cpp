#include "tests/web/browser_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// How long one command may take: a browser's first start on a cold,
// loaded machine of two cores takes seconds.
const int PatientMs = 120000;

long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

struct Parser {
  const std::string& Text;
  size_t At = 0;

  void Blanks() {
    while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\r' || Text[At] == '\t')) At++;
  }
  std::string String() {
    std::string out;
    At++;  // the opening quote
    while (At < Text.size() && Text[At] != '"') {
      char c = Text[At++];
      if (c != '\\') {
        out += c;
        continue;
      }
      c = Text[At++];
      switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned code = static_cast<unsigned>(std::stoul(Text.substr(At, 4), nullptr, 16));
          At += 4;
          if (code >= 0xD800 && code < 0xDC00 && Text.compare(At, 2, "\\u") == 0) {
            const unsigned low = static_cast<unsigned>(std::stoul(Text.substr(At + 2, 4), nullptr, 16));
            At += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          // As UTF-8, as the terminal tests' rows are.
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default: out += c;
      }
    }
    At++;  // the closing quote
    return out;
  }
  Json Value() {
    Json v;
    Blanks();
    if (At >= Text.size()) return v;
    const char c = Text[At];
    if (c == '{') {
      v.Type = Json::Object;
      At++;
      for (Blanks(); At < Text.size() && Text[At] != '}'; Blanks()) {
        if (Text[At] == ',') {
          At++;
          continue;
        }
        const std::string name = String();
        Blanks();
        At++;  // the colon
        v.Fields[name] = Value();
      }
      At++;
    } else if (c == '[') {
      v.Type = Json::Array;
      At++;
      for (Blanks(); At < Text.size() && Text[At] != ']'; Blanks()) {
        if (Text[At] == ',') {
          At++;
          continue;
        }
        v.Items.push_back(Value());
      }
      At++;
    } else if (c == '"') {
      v.Type = Json::String;
      v.Text = String();
    } else if (Text.compare(At, 4, "null") == 0) {
      At += 4;
    } else if (Text.compare(At, 4, "true") == 0) {
      v.Type = Json::Bool;
      v.Value = 1;
      At += 4;
    } else if (Text.compare(At, 5, "false") == 0) {
      v.Type = Json::Bool;
      At += 5;
    } else {
      v.Type = Json::Number;
      size_t used = 0;
      v.Value = std::stod(Text.substr(At), &used);
      At += used;
    }
    return v;
  }
};

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

const Json& Json::operator[](const std::string& name) const {
  static const Json none;
  const auto found = Fields.find(name);
  return found == Fields.end() ? none : found->second;
}

Json ParseJson(const std::string& text) {
  Parser parser{text};
  return parser.Value();
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = bytes[i];
    const uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t group = a << 16 | b << 8 | c;
    out += Alphabet[group >> 18 & 63];
    out += Alphabet[group >> 12 & 63];
    out += i + 1 < bytes.size() ? Alphabet[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? Alphabet[group & 63] : '=';
  }
  return out;
}

std::vector<uint8_t> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* at = c == 0 ? nullptr : std::char_traits<char>::find(Alphabet, 64, c);
    if (at == nullptr) continue;
    group = group << 6 | static_cast<uint32_t>(at - Alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  return out;
}

BrowserScreen ScreenOf(const Json& answer) {
  BrowserScreen screen;
  for (const Json& row : answer["rows"].Items) screen.Rows.push_back(row.Text);
  screen.Row = answer["row"].Int();
  screen.Column = answer["column"].Int();
  screen.Keys = answer["keys"].Value != 0;
  return screen;
}

BrowserRun::BrowserRun(const std::string& browser) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    if (browser == "webkit") {
      execlp(NODE_PROGRAM, NODE_PROGRAM, BROWSER_DRIVER, PUPPETEER_DIR, "webkit", MINIBROWSER_PROGRAM, WEB_PAGE,
             WEBKIT_DRIVER_PROGRAM, XVFB_PROGRAM, static_cast<char*>(nullptr));
    }
    const char* program = browser == "chromium" ? CHROMIUM_PROGRAM : FIREFOX_PROGRAM;
    execlp(NODE_PROGRAM, NODE_PROGRAM, BROWSER_DRIVER, PUPPETEER_DIR, browser.c_str(), program, WEB_PAGE,
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  to_ = in[1];
  from_ = out[0];
  signal(SIGPIPE, SIG_IGN);
}

BrowserRun::~BrowserRun() {
  if (child_ <= 0) return;
  close(to_);
  // The driver closes the browser once its input ends.
  const long deadline = NowMs() + 20000;
  int status;
  while (waitpid(child_, &status, WNOHANG) == 0) {
    if (NowMs() > deadline) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
      break;
    }
    usleep(20000);
  }
  close(from_);
}

Json BrowserRun::Ask(const std::string& command) {
  const std::string line = command + "\n";
  if (child_ <= 0 || write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    error_ = "no driver";
    return Json();
  }
  const long deadline = NowMs() + PatientMs;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      const Json answer = ParseJson(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      error_ = answer["error"].Text;
      return answer;
    }
    const long left = deadline - NowMs();
    struct pollfd ready = {from_, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
      error_ = "no answer to " + command.substr(0, 60);
      return Json();
    }
    char chunk[65536];
    const ssize_t n = read(from_, chunk, sizeof chunk);
    if (n <= 0) {
      error_ = "the driver ended";
      return Json();
    }
    pending_.append(chunk, static_cast<size_t>(n));
  }
}

void BrowserRun::Open(bool served, const std::string& wrap, int touchWidth, int touchHeight) {
  std::string command = std::string("{\"open\": ") + (served ? "\"served\"" : "\"file\"");
  if (!wrap.empty()) command += ", \"wrap\": " + Quoted(wrap);
  if (touchWidth > 0) {
    command += ", \"touch\": [" + std::to_string(touchWidth) + ", " + std::to_string(touchHeight) + "]";
  }
  Ask(command + "}");
}

void BrowserRun::Drop(const std::string& path) { Ask("{\"drop\": " + Quoted(path) + "}"); }

void BrowserRun::FileAt(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  Ask("{\"file\": [" + Quoted(name) + ", null, " + Quoted(path) + "]}");
}

void BrowserRun::Tap(const std::string& key) { Ask("{\"tap\": " + Quoted(key) + "}"); }

BrowserLayout BrowserRun::Layout() {
  const Json answer = Ask("{\"layout\": true}");
  BrowserLayout layout;
  layout.PageWidth = answer["pageWidth"].Value;
  layout.ViewWidth = answer["viewWidth"].Value;
  layout.Left = answer["left"].Value;
  layout.Right = answer["right"].Value;
  return layout;
}

BrowserDownload BrowserRun::Download() {
  const Json answer = Ask("{\"read\": null}");
  BrowserDownload download;
  download.Offered = answer["name"].Type == Json::String;
  download.Name = answer["saved"].Text;
  download.Words = answer["words"].Text;
  download.InView = answer["inView"].Value != 0;
  if (answer["data"].Type == Json::String) download.Bytes = FromBase64(answer["data"].Text);
  return download;
}

std::string BrowserRun::Text(const std::string& id) {
  const Json answer = Ask("{\"text\": " + Quoted(id) + "}");
  return answer["text"].Type == Json::String ? answer["text"].Text : "(hidden)";
}

void BrowserRun::Folder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  std::string list;
  for (const auto& [name, bytes] : files) {
    list += (list.empty() ? "" : ", ") + std::string("[") + Quoted(name) + ", \"" + Base64(bytes) + "\"]";
  }
  Ask("{\"folder\": [" + list + "]}");
}

void BrowserRun::File(const std::string& name, const std::vector<uint8_t>& bytes) {
  Ask("{\"file\": [" + Quoted(name) + ", \"" + Base64(bytes) + "\"]}");
}

void BrowserRun::Run(const std::string& game, const std::string& value) {
  Ask("{\"run\": [" + Quoted(game) + ", " + Quoted(value) + "]}");
}

BrowserScreen BrowserRun::WaitFor(int row, const std::string& text) {
  return ScreenOf(Ask("{\"wait\": [" + std::to_string(row) + ", " + Quoted(text) + "]}"));
}

void BrowserRun::Press(const std::string& key) { Ask("{\"press\": " + Quoted(key) + "}"); }

BrowserEnding BrowserRun::Finish() {
  const Json answer = Ask("{\"finish\": true}");
  BrowserEnding ending;
  ending.Screen = ScreenOf(answer);
  ending.Status = answer["status"].Type == Json::Number ? answer["status"].Int() : -1;
  ending.Report = answer["report"].Text;
  ending.Words = answer["words"].Text;
  ending.Outcome = answer["outcome"].Text;
  ending.InView = answer["inView"].Value != 0;
  ending.Bells = answer["bells"].Int();
  return ending;
}

double BrowserRun::TimedRun(const std::string& game, const std::string& value) {
  const Json answer = Ask("{\"timed\": [" + Quoted(game) + ", " + Quoted(value) + "]}");
  return answer["ms"].Type == Json::Number ? answer["ms"].Value : -1;
}

std::pair<bool, std::vector<uint8_t>> BrowserRun::Read(const std::string& name) {
  const Json answer = Ask("{\"read\": " + Quoted(name) + "}");
  if (answer["data"].Type != Json::String) return {false, {}};
  return {true, FromBase64(answer["data"].Text)};
}

double BrowserRun::Value(const std::string& expression) {
  const Json answer = Ask("{\"value\": " + Quoted(expression) + "}");
  return answer["value"].Type == Json::Number ? answer["value"].Value : -1;
}

void BrowserRun::Close() { Ask("{\"close\": true}"); }

std::pair<bool, std::vector<std::string>> BrowserRun::Requests() {
  const Json answer = Ask("{\"requests\": true}");
  std::vector<std::string> urls;
  for (const Json& url : answer["requests"].Items) urls.push_back(url.Text);
  return {answer["requests"].Type == Json::Array, urls};
}
