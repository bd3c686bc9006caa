// The routine locator on arbitrary file contents against a plain model of
// the left-to-right, never-backtracking rule, with its dot line.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "patcher/locator.h"
#include "tests/support.h"
#include "tests/unit/captured_console.h"

namespace {

struct Expected {
  unsigned Count = 0;
  long First = -1;
  // Counts only reads that look for a first byte; those that test the second and third do not add
  // to it.
  long OuterReads = 0;
};

// A byte that breaks a match is used up, not tried again as a first byte: BA BA 01 02 counts
// nothing, with three outer reads.
Expected Model(const uint8_t* d, size_t n) {
  Expected e;
  size_t i = 0;
  while (i < n) {
    e.OuterReads++;
    if (d[i++] != 0xBA) continue;
    if (i >= n || d[i++] != 0x01) continue;
    if (i >= n || d[i++] != 0x02) continue;
    if (e.First < 0) e.First = static_cast<long>(i) - 3;
    e.Count++;
  }
  return e;
}

// The process id keeps fuzzers running side by side out of each other's file.
std::string Path() {
  static const std::string path = "/tmp/locator-fuzz-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(Path().c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  // Closing flushes the buffered bytes, so the locator reads the whole input.
  fclose(f);

  CapturedConsole console;
  const bool verdict = LocateRoutines(Path().c_str());
  const std::string shown = console.Take();

  const Expected e = Model(data, size);
  if (MatchCount != e.Count || verdict != (e.Count == 4)) abort();
  if (e.Count > 0 && Anchor() != e.First) abort();
  // One dot per full step of outer reads: 100 bytes without a BA give 100 / 3 = 33.
  const long dots = e.OuterReads / (static_cast<long>(size) / 40 + 1);
  if (shown != "  Locating Stick Routines." + std::string(static_cast<size_t>(dots), '.') + "\r\n") abort();
  return 0;
}
