// make-target: writes a synthetic target file for tests and demos.
//
//   make-target FILE --game GAME [--anchor N] [--size N] [--signature N]... [--byte N=V]...
//   make-target FILE --size N [--signature N]... [--byte N=V]...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <strings.h>
#include <string>

#include "profiles/list.h"
#include "tools/fixture/fixture.h"

static uint32_t Number(const char* text) { return static_cast<uint32_t>(strtoul(text, nullptr, 0)); }

// A game by its program's name, in any case: keldra lays KELDRA's game.
static const TargetProfile* GameOf(const char* name) {
  for (int i = 0; i < ProfileCount; i++) {
    if (strcasecmp(name, EveryProfile[i]->ProgramName) == 0) return EveryProfile[i];
  }
  return nullptr;
}

// The games' names, as the usage and the refusal give them.
static std::string GameNames() {
  std::string names;
  for (int i = 0; i < ProfileCount; i++) {
    if (i > 0) names += "|";
    for (const char* c = EveryProfile[i]->ProgramName; *c != 0; c++) names += static_cast<char>(tolower(*c));
  }
  return names;
}

static const char Usage[] =
    "usage: make-target FILE --game GAME [--anchor N] [--size N] [--signature N]...\n"
    "                   [--byte N=V]...\n"
    "       make-target FILE --size N [--signature N]... [--byte N=V]...\n"
    "\n"
    "Filler bytes come from a fixed pseudo-random sequence with no BA byte.\n"
    "--game lays four BA 01 02 signatures, the first at the anchor (default\n"
    "4096) and the next 1000, 2000 and 3000 bytes on, and the game's own\n"
    "unpatched bytes at the nine sites: 127 (7F) at every plain site, 3C 08 73\n"
    "at the compare, and C8 at RB.EXE's guarded site. The size defaults to the\n"
    "anchor plus 8192. --signature lays one more BA 01 02 at N (with --game,\n"
    "besides the game's four). --byte bytes are laid last, over everything else.\n"
    "GAME is the name of a program: ";

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    printf("%s%s\n", Usage, GameNames().c_str());
    return 0;
  }
  if (argc < 3) {
    fprintf(stderr, "%s%s\n", Usage, GameNames().c_str());
    return 2;
  }
  TargetLayout layout;
  const TargetProfile* game = nullptr;
  uint32_t anchor = 4096;
  bool anchorGiven = false;
  layout.Size = 0;
  for (int i = 2; i < argc; i++) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      fprintf(stderr, "make-target: %s needs a value\n", option.c_str());
      return 2;
    }
    i++;
    if (option == "--game") {
      game = GameOf(value);
      if (game == nullptr) {
        fprintf(stderr, "make-target: unknown game %s (%s)\n", value, GameNames().c_str());
        return 2;
      }
    } else if (option == "--anchor") {
      anchor = Number(value);
      anchorGiven = true;
    } else if (option == "--size") {
      layout.Size = Number(value);
    } else if (option == "--signature") {
      layout.Signatures.push_back(Number(value));
    } else if (option == "--byte") {
      const char* equals = strchr(value, '=');
      if (equals == nullptr) {
        fprintf(stderr, "make-target: --byte takes OFFSET=VALUE\n");
        return 2;
      }
      layout.Bytes.push_back({Number(value), static_cast<uint8_t>(Number(equals + 1))});
    } else {
      fprintf(stderr, "make-target: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (game == nullptr && anchorGiven) {
    fprintf(stderr, "make-target: --anchor places the game's signatures; it needs --game\n");
    return 2;
  }
  if (game != nullptr) {
    TargetLayout extra = layout;
    layout = GameTarget(*game, anchor, layout.Size != 0 ? layout.Size : anchor + 8192);
    layout.Signatures.insert(layout.Signatures.end(), extra.Signatures.begin(), extra.Signatures.end());
    layout.Bytes.insert(layout.Bytes.end(), extra.Bytes.begin(), extra.Bytes.end());
  }
  if (!WriteBytes(argv[1], MakeTarget(layout))) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
