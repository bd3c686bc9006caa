// make-target: writes a synthetic target file for tests and demos.
//
//   make-target FILE --game keldra|vansor [--anchor N] [--size N]
//   make-target FILE --size N [--signature N]... [--byte N=V]...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/fixture.h"

static uint32_t Number(const char* text) { return static_cast<uint32_t>(strtoul(text, nullptr, 0)); }

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: make-target FILE (--game keldra|vansor | --size N) [options]\n");
    return 2;
  }
  FixtureSpec spec;
  const TargetProfile* game = nullptr;
  uint32_t anchor = 4096;
  spec.Size = 0;
  for (int i = 2; i < argc; i++) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      fprintf(stderr, "make-target: %s needs a value\n", option.c_str());
      return 2;
    }
    i++;
    if (option == "--game") {
      game = strcmp(value, "vansor") == 0 ? &VansorProfile : &KeldraProfile;
    } else if (option == "--anchor") {
      anchor = Number(value);
    } else if (option == "--size") {
      spec.Size = Number(value);
    } else if (option == "--signature") {
      spec.Signatures.push_back(Number(value));
    } else if (option == "--byte") {
      const char* equals = strchr(value, '=');
      if (equals == nullptr) {
        fprintf(stderr, "make-target: --byte takes OFFSET=VALUE\n");
        return 2;
      }
      spec.Bytes.push_back({Number(value), static_cast<uint8_t>(Number(equals + 1))});
    } else {
      fprintf(stderr, "make-target: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (game != nullptr) {
    FixtureSpec extra = spec;
    spec = GameTarget(*game, anchor, spec.Size != 0 ? spec.Size : anchor + 8192);
    spec.Bytes.insert(spec.Bytes.end(), extra.Bytes.begin(), extra.Bytes.end());
  }
  if (!WriteFile(argv[1], MakeTarget(spec))) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
