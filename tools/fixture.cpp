/*
 * Builds byte images for tests from a layout of size, seed, signature positions and single bytes,
 * and moves such images to and from disk. The two layout makers only fill in a layout; MakeTarget
 * turns it into bytes, the same ones for the same layout.
 */
#include "tools/fixture.h"

#include "patcher/locator.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> MakeTarget(const TargetLayout& layout) {
  std::vector<uint8_t> bytes(layout.Size);
  uint32_t state = layout.Seed * 2654435761u + 12345u;
  for (uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
    // Noise never holds 0xBA, so that value appears only where the layout puts it.
    if (b == 0xBA) b = 0xBB;
  }
  for (uint32_t at : layout.Signatures) {
    // A signature over the end is cut: at 98 of 100 bytes, two are written.
    for (uint32_t i = 0; i < 3 && at + i < layout.Size; i++) bytes[at + i] = PortSignature[i];
  }
  // Laid after the signatures, so these bytes win where both fall.
  for (const auto& [at, value] : layout.Bytes) {
    if (at < layout.Size) bytes[at] = value;
  }
  return bytes;
}

TargetLayout GameTarget(const TargetProfile& profile, uint32_t anchor, uint32_t size,
                       uint8_t guardedByte) {
  TargetLayout layout;
  layout.Size = size;
  layout.Signatures = {anchor, anchor + 1000, anchor + 2000, anchor + 3000};
  for (const PatchSite& site : profile.PatchTable) {
    uint8_t value = 127;
    if (site.Rule == WriteModeByte || site.Rule == WriteDeadZone) value = site.RestoreByte;
    if (site.Rule == WriteGuardedPatchValue) value = guardedByte;
    layout.Bytes.push_back({anchor + site.Distance, value});
  }
  return layout;
}

TargetLayout FourSignaturesAt(uint32_t first, uint32_t size) {
  TargetLayout layout;
  layout.Size = size;
  layout.Signatures = {first, first + 10, first + 20, first + 30};
  return layout;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, just as an empty one does.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
