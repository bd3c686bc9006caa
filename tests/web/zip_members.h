// The members of a zip archive as its directory lists them, for the web
// tests' checks of a zip the page made again: each member's name, its
// directory entry, and its record (local header and data) as bytes. Only
// archives of the tests' own making and the page's are read: Zip64's end,
// but no Zip64 offsets of members, and no split archives.
#ifndef TESTS_WEB_ZIP_MEMBERS_H
#define TESTS_WEB_ZIP_MEMBERS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
  std::string Name;
  std::vector<uint8_t> Entry;   // its directory entry, the offset field cleared
  std::vector<uint8_t> Record;  // its local header and data, up to the next record
  uint16_t Method = 0;
  uint16_t DosTime = 0;
  uint16_t DosDate = 0;
};

struct ZipArchive {
  bool Read = false;            // false: no end, or a damaged directory
  std::vector<ZipMember> Members;
  std::string Comment;
};

inline uint32_t ZipWord(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | b.at(at + static_cast<size_t>(i));
  return v;
}

inline ZipArchive ReadZip(const std::vector<uint8_t>& b) {
  ZipArchive zip;
  if (b.size() < 22) return zip;
  size_t end = b.size() - 22;
  while (end > 0 && !(ZipWord(b, end, 4) == 0x06054b50 && end + 22 + ZipWord(b, end + 20, 2) == b.size())) end--;
  if (ZipWord(b, end, 4) != 0x06054b50) return zip;
  zip.Comment.assign(b.begin() + static_cast<long>(end) + 22, b.end());
  size_t count = ZipWord(b, end + 10, 2);
  size_t directory = ZipWord(b, end + 16, 4);
  // Zip64's end, found by its locator just before the end.
  if (end >= 20 && ZipWord(b, end - 20, 4) == 0x07064b50) {
    const size_t end64 = ZipWord(b, end - 20 + 8, 4);
    if (end64 + 56 > b.size() || ZipWord(b, end64, 4) != 0x06064b50) return zip;
    count = ZipWord(b, end64 + 32, 4);
    directory = ZipWord(b, end64 + 48, 4);
  }
  std::vector<size_t> offsets;
  size_t at = directory;
  for (size_t i = 0; i < count; i++) {
    if (at + 46 > b.size() || ZipWord(b, at, 4) != 0x02014b50) return zip;
    const size_t length = 46 + ZipWord(b, at + 28, 2) + ZipWord(b, at + 30, 2) + ZipWord(b, at + 32, 2);
    ZipMember m;
    m.Name.assign(b.begin() + static_cast<long>(at) + 46,
                  b.begin() + static_cast<long>(at + 46 + ZipWord(b, at + 28, 2)));
    m.Entry.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
    std::fill(m.Entry.begin() + 42, m.Entry.begin() + 46, 0);
    m.Method = static_cast<uint16_t>(ZipWord(b, at + 10, 2));
    m.DosTime = static_cast<uint16_t>(ZipWord(b, at + 12, 2));
    m.DosDate = static_cast<uint16_t>(ZipWord(b, at + 14, 2));
    offsets.push_back(ZipWord(b, at + 42, 4));
    zip.Members.push_back(m);
    at += length;
  }
  for (size_t i = 0; i < count; i++) {
    size_t next = directory;
    for (const size_t o : offsets) {
      if (o > offsets[i]) next = std::min(next, o);
    }
    if (offsets[i] > next) return zip;
    zip.Members[i].Record.assign(b.begin() + static_cast<long>(offsets[i]), b.begin() + static_cast<long>(next));
  }
  zip.Read = true;
  return zip;
}

#endif
