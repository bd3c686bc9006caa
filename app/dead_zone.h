// The dead-zone argument's grammar.
#ifndef APP_DEAD_ZONE_H
#define APP_DEAD_ZONE_H

#include <stdint.h>

#include "patcher/profile.h"

// Converts text (optional leading blanks, an optional sign, decimal
// digits or "$" and hex digits, nothing after) and checks that it lies in
// 0 to 32; sets value only when it does.
bool ConvertDeadZone(const char* text, int16_t& value);

#endif
