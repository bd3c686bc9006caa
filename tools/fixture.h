// Synthetic target files: filler that holds no BA byte, port signatures
// at chosen offsets and chosen bytes at chosen offsets.
#ifndef TOOLS_FIXTURE_H
#define TOOLS_FIXTURE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "patcher/profile.h"

struct TargetLayout {
  uint32_t Size = 0;
  std::vector<uint32_t> Signatures;                   // offsets of BA 01 02
  std::vector<std::pair<uint32_t, uint8_t>> Bytes;    // written last
  uint32_t Seed = 1;
};

std::vector<uint8_t> MakeTarget(const TargetLayout& layout);

// A file the profile recognises: four signatures, the first at anchor, and
// the game's unpatched bytes at every site. guardedByte is what the
// guarded site holds, where the profile has one.
TargetLayout GameTarget(const TargetProfile& profile, uint32_t anchor, uint32_t size,
                       uint8_t guardedByte = 0xC8);

// A file of size bytes with four signatures close together from first on:
// the right count, with the first at first, so size alone decides whether
// a profile's sites fit.
TargetLayout FourSignaturesAt(uint32_t first, uint32_t size);

// The whole of a file: written (true when every byte was), or read (empty
// when it can't be read).
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

#endif
