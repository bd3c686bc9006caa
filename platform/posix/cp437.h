#ifndef PLATFORM_POSIX_CP437_H
#define PLATFORM_POSIX_CP437_H

#include <stdint.h>

extern const uint16_t Cp437Glyph[256];

#endif
