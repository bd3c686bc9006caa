// Code page 437 as Unicode, both ways, for the consoles that show text
// and read keys as Unicode.
#ifndef PLATFORM_SHARED_CP437_H
#define PLATFORM_SHARED_CP437_H

#include <stdint.h>

extern const uint16_t Cp437Glyph[256];

// The code page 437 code of a character typed as Unicode: itself below
// 128, the code whose glyph it is above, '?' for one the code page lacks.
uint8_t Cp437CodeOf(uint32_t character);

// A character in UTF-8, as those consoles' keys come: how many bytes
// follow its lead byte (0 for a byte below C0h), and the character's bits
// that the lead holds; each byte that follows adds six more.
inline int Utf8Following(uint8_t lead) { return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0; }
inline uint32_t Utf8LeadBits(uint8_t lead) { return lead & (0x7Fu >> Utf8Following(lead)); }

// A character of the Basic Multilingual Plane (every glyph of the code
// page is one) in UTF-8, into out: how many bytes, 1 to 3.
inline int Utf8Encode(uint32_t c, char out[3]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

#endif
