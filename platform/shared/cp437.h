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

#endif
