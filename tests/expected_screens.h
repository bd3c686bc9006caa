// The screens both kinds of end-to-end test expect, row by row.
#ifndef TESTS_EXPECTED_SCREENS_H
#define TESTS_EXPECTED_SCREENS_H

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "patcher/profile.h"

namespace expected {

using Rows = std::vector<std::string>;

const int ScreenRows = 25;
const std::string Prompt = "                   Do You Want To Proceed With The Patch (Y/N)? ";

// Each program's title line, with the release the build was made for.
inline std::string TitleLine(const TargetProfile& p) {
  const std::string program = p.ProgramName;
  if (program == "KELDRA") return "          Red Baron Mission Builder Quorvane #6  V" PACKAGE_VERSION;
  if (program == "VANSOR") return "             Aces of the Pacific Quorvane #3  V" PACKAGE_VERSION;
  return "no title line written out for " + program;
}

inline Rows Banner(const TargetProfile& p) {
  return {TitleLine(p), "           Modifies Joystick Response Curve and Increases Dead Zone",
          "                        A Quorvane joystick patch for DOS flight sims", ""};
}

// The banner and the warning, up to the prompt on row 17.
inline Rows Warning(const TargetProfile& p) {
  Rows rows = Banner(p);
  const Rows warning = {
      "                                *** WARNING ***",
      "",
      std::string("     This  program  PERMANENTLY alters the file ") + p.TargetFile +
          ". Be sure to  make  a ",
      "     BACK-UP  COPY of this file before patching so if any  problems  occur, ",
      "     you  can  restore  the original version. The patch  program  DOES  NOT ",
      "     include any provision for removing the patch. You use this program  at ",
      "     YOUR OWN RISK. The author assumes no responsibility for the loss of or ",
      "     damage to any files, program, data,  or otherwise, through the use  of ",
      "     this program.  This program is NOT in any way endorsed or supported by ",
      "     Dynamix or Sierra On-Line. Please see the documentation files for fur- ",
      "     ther information.",
      "",
      Prompt,
  };
  rows.insert(rows.end(), warning.begin(), warning.end());
  return rows;
}

inline Rows SyntaxError(const TargetProfile& p) {
  const std::string name = p.ProgramName;
  return {"  ERROR: An invalid Dead Zone value has been entered",
          "    Syntax Is: \"" + name + " deadzone\" where \"deadzone\" is between 1 and 32",
          "    Syntax Is: \"" + name + " 0\" to restore default " + p.TargetFile + " scaling",
          "",
          "Patch Not Installed",
          ""};
}

inline std::string Found(const TargetProfile& p) { return std::string("  Found File ") + p.TargetFile; }
inline std::string CantFind(const TargetProfile& p) { return std::string("  Can't Find ") + p.TargetFile; }
inline std::string Patching(const TargetProfile& p) { return std::string("Patching ") + p.TargetFile; }
inline std::string Locating(size_t dots) { return "  Locating Stick Routines." + std::string(dots, '.'); }
// The dots of a file of size bytes whose inner reads took innerReads of
// them (two a signature): one after every (size / 40 + 1) outer reads,
// never more than 39.
inline size_t Dots(uint32_t size, uint32_t innerReads) {
  const size_t dots = (size - innerReads) / (size / 40 + 1);
  return dots < 39 ? dots : 39;
}
inline std::string NotPatched(const TargetProfile& p) {
  return std::string("  ") + p.TargetFile + " Could Not Be Patched";
}

const std::string Patched = "  Dead Zone And Response Have Been Patched";
const std::string Restored = "  Dead Zone And Response Have Been Returned To Normal";
const std::string Unrecognized = "  Unrecognized Program Version";

// rows followed by more, filled with empty rows to the screen's height.
inline Rows Then(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  rows.resize(ScreenRows);
  return rows;
}

// Lines as a screen columns wide shows them: a line that reaches the last
// column goes on in column 1 of the next row. When they take more rows
// than the screen has, it has scrolled, and shows the last of them.
inline Rows Wrapped(const Rows& lines, size_t columns) {
  Rows rows;
  for (const std::string& line : lines) {
    if (line.empty()) rows.push_back("");
    for (size_t at = 0; at < line.size(); at += columns) rows.push_back(line.substr(at, columns));
    if (!line.empty() && line.size() % columns == 0) rows.push_back("");
  }
  if (rows.size() > ScreenRows) rows.erase(rows.begin(), rows.end() - ScreenRows);
  rows.resize(ScreenRows);
  return rows;
}

// The screens a run ends with, named: the rows below the banner of a run
// past the prompt up to the file's open (where a failure to open it
// stops), then up to the end of the scan; and the whole screens of each
// ending, 25 rows.
inline Rows Plus(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}
inline Rows UpToTheOpen(const TargetProfile& p) { return {"Checking Files", Found(p), "", Patching(p)}; }
inline Rows UpToTheScan(const TargetProfile& p, size_t dots = 39) { return Plus(UpToTheOpen(p), {Locating(dots)}); }
inline Rows PatchedRows(const TargetProfile& p, size_t dots = 39) {
  return Plus(UpToTheScan(p, dots), {Patched, "", "Patch Complete", ""});
}
inline Rows RestoredRows(const TargetProfile& p, size_t dots = 39) {
  return Plus(UpToTheScan(p, dots), {Restored, "", "Patch Complete", ""});
}
inline Rows RefusedRows(const TargetProfile& p, size_t dots = 39) {
  return Plus(UpToTheScan(p, dots), {Unrecognized, NotPatched(p), "", ""});
}
inline Rows CantFindRows(const TargetProfile& p) {
  return {"Checking Files", CantFind(p), "", "Patch Not Installed", ""};
}

inline Rows PatchedScreen(const TargetProfile& p, size_t dots = 39) { return Then(Banner(p), PatchedRows(p, dots)); }
inline Rows RestoredScreen(const TargetProfile& p, size_t dots = 39) { return Then(Banner(p), RestoredRows(p, dots)); }
inline Rows RefusedScreen(const TargetProfile& p, size_t dots = 39) { return Then(Banner(p), RefusedRows(p, dots)); }
inline Rows CantFindScreen(const TargetProfile& p) { return Then(Banner(p), CantFindRows(p)); }
inline Rows OpenFailedScreen(const TargetProfile& p) { return Then(Banner(p), UpToTheOpen(p)); }
inline Rows SyntaxScreen(const TargetProfile& p) { return Then(Banner(p), SyntaxError(p)); }
inline Rows CancelledScreen(const TargetProfile& p) { return Then(Warning(p), {"", "Patch Cancelled", ""}); }
// The break key at the prompt: ^C after it, and nothing more.
inline Rows BrokenAtThePromptScreen(const TargetProfile& p) {
  Rows rows = Then(Warning(p), {});
  rows[16] = Prompt + "^C";
  return rows;
}

// Whether text is the report line of code (its three digits), its place
// in a segment that segment matches, ended by end: the consoles end it
// with CR LF, the web page shows the line alone.
inline bool IsReport(const std::string& text, const std::string& code, const std::string& segment = "[0-9A-F]{4}",
                     const std::string& end = "\r\n") {
  return std::regex_match(text, std::regex("Runtime error " + code + " at " + segment + ":[0-9A-F]{4}\\." + end));
}

}  // namespace expected

#endif
