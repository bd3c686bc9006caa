// profile-facts [FILE]: prints what the documents say of each program's
// game, as CMake lines, from the profiles themselves, into FILE or to
// standard output:
//
//   set(PROFILE_PROGRAMS keldra vansor)
//   set(PROFILE_keldra_TARGET "RB.EXE")
//   set(PROFILE_keldra_GAME "Red Baron Mission Builder")
//   set(PROFILE_keldra_GUARDED TRUE)
//   ...
//   set(PROFILE_GUARD_LIMIT 160)
//   set(PROFILE_GUARD_BYTE 255)
//
// The game's name is the title line's words before the maker's; a title
// line without the maker's name gives none, and the program ends with 1.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "profiles/list.h"

namespace {

const char Maker[] = " Quorvane ";

std::string Lower(const char* text) {
  std::string lower;
  for (; *text != 0; text++) lower += static_cast<char>(tolower(static_cast<unsigned char>(*text)));
  return lower;
}

bool Guarded(const TargetProfile& profile) {
  for (const PatchSite& site : profile.PatchTable) {
    if (site.Rule == WriteGuardedPatchValue) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && freopen(argv[1], "w", stdout) == nullptr) {
    perror(argv[1]);
    return 1;
  }
  std::string programs;
  for (int i = 0; i < ProfileCount; i++) programs += (i > 0 ? " " : "") + Lower(EveryProfile[i]->ProgramName);
  printf("set(PROFILE_PROGRAMS %s)\n", programs.c_str());
  for (int i = 0; i < ProfileCount; i++) {
    const TargetProfile& p = *EveryProfile[i];
    const std::string name = Lower(p.ProgramName);
    const char* title = p.TitleLine;
    while (*title == ' ') title++;
    const char* maker = strstr(title, Maker);
    if (maker == nullptr) {
      fprintf(stderr, "profile-facts: %s's title line names no game before \"%s\"\n", p.ProgramName, Maker);
      return 1;
    }
    printf("set(PROFILE_%s_TARGET \"%s\")\n", name.c_str(), p.TargetFile);
    printf("set(PROFILE_%s_GAME \"%.*s\")\n", name.c_str(), static_cast<int>(maker - title), title);
    printf("set(PROFILE_%s_GUARDED %s)\n", name.c_str(), Guarded(p) ? "TRUE" : "FALSE");
  }
  printf("set(PROFILE_GUARD_LIMIT %d)\n", GuardLimit);
  printf("set(PROFILE_GUARD_BYTE %d)\n", GuardByte);
  return 0;
}
