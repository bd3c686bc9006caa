// The runs of the programs that every platform's runner plays: one list,
// each run with named fields, which each runner adapts to its platform (its
// keys, its file's size and where the first signature starts, its way of
// giving the file and of reading the screen). A runner plays the scenarios
// whose Runs name it: the terminals (the POSIX programs of every build, the
// Windows programs under Wine), DOSBox, FreeDOS, the web page and DOSBox
// Pure.
#ifndef TESTS_SCENARIOS_H
#define TESTS_SCENARIOS_H

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tools/fixture/fixture.h"

namespace expected {

// The runners, as a set.
enum Runner : unsigned {
  Posix = 1,    // the POSIX programs on a terminal: host, static and ARM builds
  Windows = 2,  // the Windows programs on a terminal, under Wine
  DosBox = 4,
  FreeDos = 8,
  Web = 16,
  DosBoxPure = 32,  // DOSBox Pure, as EmulatorJS runs RetroArch's core in a browser
  Terminals = Posix | Windows,
};

// What the game's file is before the runs.
enum class FileIs {
  TheGames,            // the game's own: four signatures and its bytes at the sites
  PatchedWith,         // the game's, as a run with the value Held leaves it
  TheOtherGames,       // the other game's file under this one's name
  FourSignaturesOnly,  // four signatures close together from the anchor on, filler at the sites
  ThreeSignatures,     // the game's, its last signature missing
  FiveSignatures,      // the game's, with a fifth signature after the others
  Absent,              // no file
};

// The key the last run's prompt is answered with.
enum class Answer {
  Yes,
  No,
  Break,  // the platform's break: Ctrl-C on a terminal and the page, Ctrl-Break on DOS
  CtrlC,  // Ctrl-C typed as a key, as DOS reads it
  None,   // no prompt comes
};

// How the last run ends: its screen and exit status.
enum class Ending { Patched, Restored, Refused, NotFound, Cancelled, BrokenAtThePrompt, Syntax };

// The game's file after the runs.
enum class Left {
  AsItWas,  // every byte as it began (or still no file)
  Rewritten,  // the sites as a run with Writes writes them over the guarded byte Guarded, the rest as it began
};

struct Scenario {
  std::string Name;                               // its own: no two scenarios share one
  const Game& Program;
  FileIs File = FileIs::TheGames;
  int Held = 0;                                   // PatchedWith: the value whose bytes the sites hold
  std::vector<std::pair<size_t, uint8_t>> Overrides;  // bytes laid over these rows of the sites (0 to 8)
  uint8_t Guarded = 0xC8;                         // what the guarded site holds, where the game has one
  uint32_t Anchor = 0;                            // where the first signature starts; 0: the runner's place
  uint32_t Size = 0;                              // the file's size; 0: the runner's
  std::vector<uint32_t> Signatures;               // where the four start, when not spaced from the anchor
  const char* FileName = nullptr;                 // the file's name, when not the game's own
  std::vector<std::string> Earlier;               // the values of the runs before, each answered Yes
  std::string Value;                              // the last run's value
  Answer Key = Answer::Yes;
  Ending Ends = Ending::Patched;
  Left After = Left::AsItWas;
  int Writes = 0;                                 // Rewritten: the value the sites end with
  unsigned Runs = 0;                              // the runners that play it
};

// The exit status of a run that ends so.
inline int StatusOf(Ending ending) { return ending == Ending::BrokenAtThePrompt ? 255 : 0; }

// The screen a run that ends so leaves, with the dots of its scan.
inline Rows ScreenOf(Ending ending, const TargetProfile& p, size_t dots) {
  switch (ending) {
    case Ending::Patched: return PatchedScreen(p, dots);
    case Ending::Restored: return RestoredScreen(p, dots);
    case Ending::Refused: return RefusedScreen(p, dots);
    case Ending::NotFound: return CantFindScreen(p);
    case Ending::Cancelled: return CancelledScreen(p);
    case Ending::BrokenAtThePrompt: return BrokenAtThePromptScreen(p);
    case Ending::Syntax: return SyntaxScreen(p);
  }
  return {};
}

// The row (1-based) the cursor is left at, at the start of the line.
inline int CursorRowOf(Ending ending) {
  switch (ending) {
    case Ending::Patched:
    case Ending::Restored:
    case Ending::Refused: return 14;
    case Ending::NotFound: return 10;
    case Ending::Cancelled: return 21;
    case Ending::BrokenAtThePrompt: return 18;
    case Ending::Syntax: return 11;
  }
  return 0;
}

// Where the scenario's first signature starts, on a runner that puts it
// at anchor.
inline uint32_t AnchorOf(const Scenario& s, uint32_t anchor) { return s.Anchor != 0 ? s.Anchor : anchor; }
inline uint32_t SizeOf(const Scenario& s, uint32_t size) { return s.Size != 0 ? s.Size : size; }

// The scenario's file on a runner that puts the first signature at anchor
// in a file of size bytes (each as the scenario does not say).
inline TargetLayout LayoutOf(const Scenario& s, uint32_t anchor, uint32_t size) {
  anchor = AnchorOf(s, anchor);
  size = SizeOf(s, size);
  const SiteTable& sites = s.Program.Sites;
  const SiteTable& other = &sites == &KeldraSites ? VansorSites : KeldraSites;
  TargetLayout layout;
  switch (s.File) {
    case FileIs::TheGames:
    case FileIs::PatchedWith:
    case FileIs::ThreeSignatures:
    case FileIs::FiveSignatures:
    case FileIs::Absent:
      layout = GameLayout(sites, anchor, size, s.Guarded);
      break;
    case FileIs::TheOtherGames:
      layout = GameLayout(other, anchor, size, s.Guarded);
      break;
    case FileIs::FourSignaturesOnly:
      layout = FourSignaturesAt(anchor, size);
      break;
  }
  if (s.File == FileIs::PatchedWith) {
    const SiteBytes held = Written(sites, s.Held, s.Guarded);
    for (size_t row = 0; row < 9; row++) layout.Bytes.push_back({anchor + sites.Distance[row], held[row]});
  }
  if (s.File == FileIs::ThreeSignatures) layout.Signatures.pop_back();
  if (s.File == FileIs::FiveSignatures) layout.Signatures.push_back(anchor + 10000);
  if (!s.Signatures.empty()) layout.Signatures = s.Signatures;
  for (const auto& [row, byte] : s.Overrides) layout.Bytes.push_back({anchor + sites.Distance[row], byte});
  return layout;
}

// The name the game's file is given under.
inline std::string NameOfFile(const Scenario& s) {
  return s.FileName != nullptr ? s.FileName : s.Program.Sites.TargetFile;
}

// The DOS command line that runs the scenario's program with value.
inline std::string DosCommand(const Scenario& s, const std::string& value) {
  std::string command = s.Program.Name;
  for (char& c : command) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return command + " " + value;
}

// What is wrong with the file the scenario's runs left (after), which
// began as before with its first signature at anchor: nothing when every
// byte is as the scenario says (its sites as Writes writes them, for
// Rewritten), else the first byte that is not, or the size.
inline std::string WrongInFile(const Scenario& s, const std::vector<uint8_t>& before,
                               const std::vector<uint8_t>& after, uint32_t anchor) {
  if (after.size() != before.size()) {
    return std::to_string(after.size()) + " bytes, not " + std::to_string(before.size());
  }
  std::vector<uint8_t> expected = before;
  const SiteTable& sites = s.Program.Sites;
  std::vector<int> rowAt(expected.size(), -1);
  if (s.After == Left::Rewritten) {
    const SiteBytes written = Written(sites, s.Writes, s.Guarded);
    for (size_t row = 0; row < 9; row++) {
      expected.at(anchor + sites.Distance[row]) = written[row];
      rowAt.at(anchor + sites.Distance[row]) = static_cast<int>(row);
    }
  }
  for (size_t at = 0; at < after.size(); at++) {
    if (after[at] == expected[at]) continue;
    const std::string where = rowAt[at] >= 0 ? " (the site of row " + std::to_string(rowAt[at] + 1) + ")" : "";
    return "byte " + std::to_string(at) + where + " holds " + std::to_string(after[at]) + ", not " +
           std::to_string(expected[at]);
  }
  return "";
}

// Why the runner cannot play the scenario, or nothing when it can: what
// it can lay in its file, type at its prompt and tell of its ending.
inline std::string CannotPlay(Runner runner, const Scenario& s) {
  switch (runner) {
    case Posix:
    case Windows:
    case Web:
      if (s.Key == Answer::CtrlC) return "its Ctrl-C is its break";
      return "";
    case DosBox:
      if (s.Key != Answer::Yes) return "it answers every prompt with Y";
      return "";
    case DosBoxPure:
      if (s.Key == Answer::Break || s.Key == Answer::CtrlC) return "it types Y or N ahead, and no break";
      return "";
    case FreeDos:
      if (!s.Earlier.empty() || !s.Overrides.empty() || s.Anchor != 0 || s.Size != 0 || s.Guarded != 0xC8 ||
          !(s.File == FileIs::TheGames || s.File == FileIs::Absent)) {
        return "it lays the game's own file, or none, for one run";
      }
      if (s.Ends == Ending::Refused || s.Ends == Ending::Syntax) return "it reads no last row for that ending";
      return "";
    default:
      return "no such runner";
  }
}

// Every scenario. The sites' bytes after a run come from the written-out
// tables; the comments say why a file is known or not.
inline std::vector<Scenario> Scenarios() {
  const Game& k = KeldraGame;
  const Game& v = VansorGame;
  // Rows 3 to 5 (indices 2 to 4) as three bytes.
  auto middle = [](uint8_t a, uint8_t b, uint8_t c) {
    return std::vector<std::pair<size_t, uint8_t>>{{2, a}, {3, b}, {4, c}};
  };
  std::vector<Scenario> list = {
      // Patch, restore and the prompt.
      {.Name = "patch RB.EXE", .Program = k, .Value = "5", .After = Left::Rewritten, .Writes = 5,
       .Runs = Terminals | FreeDos | Web | DosBoxPure},
      {.Name = "patch AP.EXE", .Program = v, .Value = "5", .After = Left::Rewritten, .Writes = 5, .Runs = Terminals},
      {.Name = "restore RB.EXE", .Program = k, .Value = "0", .Ends = Ending::Restored, .After = Left::Rewritten,
       .Runs = Terminals},
      {.Name = "restore AP.EXE", .Program = v, .Value = "0", .Ends = Ending::Restored, .After = Left::Rewritten,
       .Runs = Terminals | FreeDos | DosBoxPure},
      {.Name = "restore a patched ap.exe", .Program = v, .File = FileIs::PatchedWith, .Held = 20,
       .FileName = "ap.exe", .Value = "0", .Ends = Ending::Restored, .After = Left::Rewritten, .Runs = Web},
      {.Name = "the value's first word", .Program = k, .Value = "  $1F 7", .After = Left::Rewritten, .Writes = 31,
       .Runs = DosBox},
      {.Name = "patch, then restore", .Program = k, .Earlier = {"9"}, .Value = "0", .Ends = Ending::Restored,
       .After = Left::Rewritten, .Runs = DosBox | DosBoxPure},
      {.Name = "patch again with another value", .Program = k, .Earlier = {"5"}, .Value = "$14",
       .After = Left::Rewritten, .Writes = 20, .Runs = Web | DosBoxPure},
      {.Name = "VANSOR 32", .Program = v, .Value = "32", .After = Left::Rewritten, .Writes = 32, .Runs = DosBox},
      {.Name = "VANSOR -0", .Program = v, .Value = "-0", .Ends = Ending::Restored, .After = Left::Rewritten,
       .Runs = DosBox},
      {.Name = "patch with the bytes the file holds", .Program = k, .File = FileIs::PatchedWith, .Held = 5,
       .Value = "5", .Runs = Web},
      {.Name = "cancel at the prompt", .Program = k, .Value = "5", .Key = Answer::No, .Ends = Ending::Cancelled,
       .Runs = FreeDos | Web | DosBoxPure},
      {.Name = "a break at RB.EXE's prompt", .Program = k, .Value = "5", .Key = Answer::Break,
       .Ends = Ending::BrokenAtThePrompt, .Runs = Terminals | FreeDos},
      {.Name = "a break at AP.EXE's prompt", .Program = v, .Value = "5",
       .Key = Answer::Break, .Ends = Ending::BrokenAtThePrompt, .Runs = FreeDos | Web},
      // DOS reads Ctrl-C typed at the prompt as a key like any other.
      {.Name = "Ctrl-C typed at the prompt", .Program = v, .Value = "5", .Key = Answer::CtrlC,
       .Ends = Ending::Cancelled, .Runs = FreeDos},
      {.Name = "no RB.EXE", .Program = k, .File = FileIs::Absent, .Value = "5", .Ends = Ending::NotFound,
       .Runs = DosBox | Web | DosBoxPure},
      {.Name = "no AP.EXE", .Program = v, .File = FileIs::Absent, .Value = "5", .Ends = Ending::NotFound,
       .Runs = Terminals | FreeDos},
      // A value the grammar refuses: the syntax, and no file opened.
      {.Name = "no value", .Program = k, .File = FileIs::Absent, .Key = Answer::None, .Ends = Ending::Syntax,
       .Runs = Web},
      {.Name = "33", .Program = v, .File = FileIs::Absent, .Value = "33", .Key = Answer::None,
       .Ends = Ending::Syntax, .Runs = Web | DosBoxPure},
      {.Name = "$21", .Program = k, .File = FileIs::Absent, .Value = "$21", .Key = Answer::None,
       .Ends = Ending::Syntax, .Runs = Web},
      {.Name = "text", .Program = v, .File = FileIs::Absent, .Value = "five", .Key = Answer::None,
       .Ends = Ending::Syntax, .Runs = Web},

      // Files with four signatures are a copy of the game only when their
      // nine sites hold what the game shipped with or what these programs
      // write there; anything else is refused and left alone.
      {.Name = "AP.EXE copied as RB.EXE", .Program = k, .File = FileIs::TheOtherGames, .Value = "5",
       .Ends = Ending::Refused, .Runs = Terminals | DosBox | Web | DosBoxPure},
      {.Name = "RB.EXE copied as AP.EXE", .Program = v, .File = FileIs::TheOtherGames, .Value = "5",
       .Ends = Ending::Refused, .Runs = Posix},
      {.Name = "four signatures, filler at RB.EXE's sites", .Program = k, .File = FileIs::FourSignaturesOnly,
       .Value = "0", .Ends = Ending::Refused, .Runs = Posix},
      {.Name = "four signatures, filler at AP.EXE's sites", .Program = v, .File = FileIs::FourSignaturesOnly,
       .Value = "5", .Ends = Ending::Refused, .Runs = Web},
      {.Name = "three signatures", .Program = k, .File = FileIs::ThreeSignatures, .Value = "5",
       .Ends = Ending::Refused, .Runs = DosBox | DosBoxPure},
      {.Name = "five signatures", .Program = k, .File = FileIs::FiveSignatures, .Value = "5",
       .Ends = Ending::Refused, .Runs = Terminals},
      // Four signatures, the file ending before the sites are all in it: at
      // RB.EXE's guarded site, at AP.EXE's last site but one and its last.
      {.Name = "too short for RB.EXE's sites", .Program = k, .File = FileIs::FourSignaturesOnly, .Anchor = 300,
       .Size = 300 + KeldraSites.Distance[static_cast<size_t>(KeldraSites.GuardedRow)], .Value = "5",
       .Ends = Ending::Refused, .Runs = Terminals},
      {.Name = "too short for AP.EXE's sites", .Program = v, .File = FileIs::FourSignaturesOnly, .Anchor = 300,
       .Size = 300 + VansorSites.Distance[7], .Value = "5", .Ends = Ending::Refused, .Runs = Terminals},
      {.Name = "too short for AP.EXE's last site", .Program = v, .File = FileIs::FourSignaturesOnly,
       .Anchor = 300, .Size = 300 + VansorSites.Distance.back(), .Value = "5", .Ends = Ending::Refused,
       .Runs = DosBox},
      {.Name = "plain site 126", .Program = k, .Overrides = {{0, 126}}, .Value = "5", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "plain site 127", .Program = k, .Overrides = {{5, 127}}, .Value = "5", .After = Left::Rewritten,
       .Writes = 5, .Runs = Posix},
      {.Name = "plain site 159", .Program = k, .Overrides = {{8, 159}}, .Value = "5", .After = Left::Rewritten,
       .Writes = 5, .Runs = Posix},
      {.Name = "plain site 160", .Program = k, .Overrides = {{5, 160}}, .Value = "0", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "2C 00 79", .Program = k, .Overrides = middle(0x2C, 0, 0x79), .Value = "5", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "2C 01 79", .Program = k, .Overrides = middle(0x2C, 1, 0x79), .Value = "5", .After = Left::Rewritten,
       .Writes = 5, .Runs = Posix},
      {.Name = "2C 20 79", .Program = k, .Overrides = middle(0x2C, 32, 0x79), .Value = "0", .Ends = Ending::Restored,
       .After = Left::Rewritten, .Runs = Posix},
      {.Name = "2C 21 79", .Program = k, .Overrides = middle(0x2C, 33, 0x79), .Value = "5", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "3D 08 73", .Program = k, .Overrides = middle(0x3D, 8, 0x73), .Value = "5", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "3C 09 73", .Program = k, .Overrides = middle(0x3C, 9, 0x73), .Value = "0", .Ends = Ending::Refused,
       .Runs = Terminals},
      {.Name = "3C 08 74", .Program = k, .Overrides = middle(0x3C, 8, 0x74), .Value = "5", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "2C 05 73", .Program = k, .Overrides = middle(0x2C, 5, 0x73), .Value = "5", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "3C 08 79", .Program = k, .Overrides = middle(0x3C, 8, 0x79), .Value = "0", .Ends = Ending::Refused,
       .Runs = Posix},
      {.Name = "guarded 0", .Program = k, .Guarded = 0, .Value = "5", .After = Left::Rewritten, .Writes = 5,
       .Runs = Posix},
      {.Name = "guarded 160", .Program = k, .Guarded = 160, .Value = "5", .After = Left::Rewritten, .Writes = 5,
       .Runs = Posix},
      {.Name = "guarded 161", .Program = k, .Guarded = 161, .Value = "5", .After = Left::Rewritten, .Writes = 5,
       .Runs = Terminals},
      {.Name = "guarded 255", .Program = k, .Guarded = 255, .Value = "5", .After = Left::Rewritten, .Writes = 5,
       .Runs = Posix},
      {.Name = "32 then 5", .Program = k, .Earlier = {"32"}, .Value = "5", .After = Left::Rewritten, .Writes = 5,
       .Runs = Posix},
      // Over a guarded byte of 160 or less a restore gives the whole file
      // back as it was; over one above it the site keeps its 255.
      {.Name = "32 then 0", .Program = k, .Guarded = 127, .Earlier = {"32"}, .Value = "0",
       .Ends = Ending::Restored, .Runs = Terminals},
      {.Name = "1 then 0", .Program = k, .Guarded = 127, .Earlier = {"1"}, .Value = "0", .Ends = Ending::Restored,
       .Runs = Posix},
      {.Name = "1 then 0, guarded C8", .Program = k, .Earlier = {"1"}, .Value = "0", .Ends = Ending::Restored,
       .After = Left::Rewritten, .Runs = Posix},
      {.Name = "AP.EXE 3C 09 73", .Program = v, .Overrides = middle(0x3C, 9, 0x73), .Guarded = 0, .Value = "0",
       .Ends = Ending::Refused, .Runs = Terminals},
      {.Name = "AP.EXE compare of AL with 9", .Program = v, .Overrides = {{3, 9}}, .Value = "0",
       .Ends = Ending::Refused, .Runs = DosBox},
      {.Name = "AP.EXE 20 then 0", .Program = v, .Guarded = 0, .Earlier = {"20"}, .Value = "0",
       .Ends = Ending::Restored, .Runs = Posix},

      // The signatures where a search of the buffer ends: a 9000-byte file's
      // at the first and the last byte of the second 2048-byte block, and at
      // the last of the third; and the first just before and at the place
      // of a progress dot (one after every 226 outer reads), the others in
      // the last bytes of a block.
      {.Name = "signatures at block ends", .Program = v, .Anchor = 2048, .Size = 9000,
       .Signatures = {2048, 4095, 6143, 8000}, .Value = "20", .After = Left::Rewritten, .Writes = 20,
       .Runs = DosBox},
      {.Name = "signatures before a dot", .Program = v, .Anchor = 451, .Size = 9000,
       .Signatures = {451, 2038, 4090, 6000}, .Value = "20", .After = Left::Rewritten, .Writes = 20,
       .Runs = DosBox},
      {.Name = "signatures at a dot", .Program = v, .Anchor = 452, .Size = 9000,
       .Signatures = {452, 2046, 4094, 6000}, .Value = "20", .After = Left::Rewritten, .Writes = 20,
       .Runs = DosBox},
  };
  // A 20000-byte file's first signature in the last bytes before the end
  // of a 2048-byte block, and where a progress dot is due: just before and
  // at the place of one (a dot after every 501 outer reads).
  for (const uint32_t anchor : {2038u, 2040u, 2042u, 2044u, 2045u, 2046u, 4090u, 4094u, 1000u, 1001u}) {
    const bool terminals = anchor != 2040 && anchor != 2042 && anchor != 2044 && anchor != 2045;
    list.push_back({.Name = "first signature at " + std::to_string(anchor), .Program = k, .Anchor = anchor,
                    .Size = 20000, .Value = "5", .After = Left::Rewritten, .Writes = 5,
                    .Runs = Web | (terminals ? Terminals : 0u)});
  }
  return list;
}

}  // namespace expected

#endif
