// Where each program writes and what, written out by hand from the games'
// patch tables, so that a wrong distance or byte in a profile shows here
// rather than being copied into the expectation. Tests lay their files out
// and check them against these tables, never against the profiles.
#ifndef TESTS_EXPECTED_SITES_H
#define TESTS_EXPECTED_SITES_H

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tools/fixture/fixture.h"

namespace expected {

using SiteBytes = std::array<uint8_t, 9>;

struct SiteTable {
  const char* TargetFile;
  std::array<uint32_t, 9> Distance;  // from the first signature, in write order
  int GuardedRow;                    // the row whose held byte decides, or -1
  SiteBytes Restore;                 // the game's own bytes, written back by 0
  // The bytes written for these dead-zone values; the guarded site as it
  // is written over a byte of 160 or less (over 161 and more it gets 255).
  SiteBytes Value1, Value5, Value20, Value31, Value32;
};

const SiteTable KeldraSites = {
    "RB.EXE",
    {144, 149, 151, 152, 153, 309, 325, 376, 392},
    7,
    {127, 127, 0x3C, 8, 0x73, 127, 127, 127, 127},
    {128, 128, 0x2C, 1, 0x79, 128, 128, 128, 128},
    {132, 132, 0x2C, 5, 0x79, 132, 132, 132, 132},
    {147, 147, 0x2C, 20, 0x79, 147, 147, 147, 147},
    {158, 158, 0x2C, 31, 0x79, 158, 158, 158, 158},
    {159, 159, 0x2C, 32, 0x79, 159, 159, 159, 159},
};

const SiteTable VansorSites = {
    "AP.EXE",
    {134, 139, 141, 142, 143, 316, 332, 400, 416},
    -1,
    {127, 127, 0x3C, 8, 0x73, 127, 127, 127, 127},
    {128, 128, 0x2C, 1, 0x79, 128, 128, 128, 128},
    {132, 132, 0x2C, 5, 0x79, 132, 132, 132, 132},
    {147, 147, 0x2C, 20, 0x79, 147, 147, 147, 147},
    {158, 158, 0x2C, 31, 0x79, 158, 158, 158, 158},
    {159, 159, 0x2C, 32, 0x79, 159, 159, 159, 159},
};

// Each program with the profile it is built with and its written-out
// table: the one pairing of the two that the tests use.
struct Game {
  const char* Name;  // as make-target and the web page name it
  const TargetProfile& Profile;
  const SiteTable& Sites;
};
const Game KeldraGame = {"keldra", KeldraProfile, KeldraSites};
const Game VansorGame = {"vansor", VansorProfile, VansorSites};
const Game Games[] = {KeldraGame, VansorGame};

inline const Game& GameOf(const TargetProfile& profile) {
  return &profile == &KeldraProfile ? KeldraGame : VansorGame;
}

// The bytes a run with value (0 restores) writes over a site whose
// guarded byte holds guardedHeld; a value the table does not hold throws.
inline SiteBytes Written(const SiteTable& t, int value, uint8_t guardedHeld) {
  SiteBytes bytes;
  switch (value) {
    case 0: bytes = t.Restore; break;
    case 1: bytes = t.Value1; break;
    case 5: bytes = t.Value5; break;
    case 20: bytes = t.Value20; break;
    case 31: bytes = t.Value31; break;
    case 32: bytes = t.Value32; break;
    default: throw std::out_of_range("no written-out site bytes for value " + std::to_string(value));
  }
  if (t.GuardedRow >= 0 && guardedHeld > 160) bytes[static_cast<size_t>(t.GuardedRow)] = 255;
  return bytes;
}

// A game file: four signatures spacing bytes apart from anchor on, the
// game's own bytes at the sites, guardedHeld at the guarded one.
inline TargetLayout GameLayout(const SiteTable& t, uint32_t anchor, uint32_t size,
                               uint8_t guardedHeld = 0xC8, uint32_t spacing = 1000) {
  uint8_t held[9];
  for (size_t row = 0; row < 9; row++) held[row] = static_cast<int>(row) == t.GuardedRow ? guardedHeld : t.Restore[row];
  return GameFileLayout(t.Distance.data(), held, anchor, size, spacing);
}

// The nine site bytes of a file whose first signature is at anchor.
template <typename Bytes>
SiteBytes SitesOf(const SiteTable& t, const Bytes& file, uint32_t anchor) {
  SiteBytes sites{};
  for (size_t row = 0; row < 9; row++) sites[row] = file.at(anchor + t.Distance[row]);
  return sites;
}

// The file with its nine sites as they are in other, a file whose first
// signature is at the same anchor: equal to other when nothing but the
// sites differs.
template <typename Bytes>
Bytes WithSitesOf(const SiteTable& t, Bytes file, const Bytes& other, uint32_t anchor) {
  for (uint32_t distance : t.Distance) file.at(anchor + distance) = other.at(anchor + distance);
  return file;
}

}  // namespace expected

#endif
