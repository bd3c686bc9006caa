// Code page 437 as Unicode, both ways, for the consoles that show text
// and read keys as Unicode.
#ifndef PLATFORM_SHARED_CP437_H
#define PLATFORM_SHARED_CP437_H

#include <stdint.h>

extern const uint16_t Cp437Glyph[256];

// The code page 437 code of a character typed as Unicode: itself below
// 128, the code whose glyph it is above, '?' for one the code page lacks.
uint8_t Cp437CodeOf(uint32_t character);

#endif
