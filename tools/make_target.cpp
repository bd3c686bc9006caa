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
  TargetLayout layout;
  const TargetProfile* game = nullptr;
  uint32_t anchor = 4096;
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
      game = strcmp(value, "vansor") == 0 ? &VansorProfile : &KeldraProfile;
    } else if (option == "--anchor") {
      anchor = Number(value);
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
  if (game != nullptr) {
    TargetLayout extra = layout;
    layout = GameTarget(*game, anchor, layout.Size != 0 ? layout.Size : anchor + 8192);
    layout.Bytes.insert(layout.Bytes.end(), extra.Bytes.begin(), extra.Bytes.end());
  }
  if (!WriteFile(argv[1], MakeTarget(layout))) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
