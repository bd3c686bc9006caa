// Writes the profile's patch table into the recognised target file.
#ifndef PATCHER_PATCH_WRITER_H
#define PATCHER_PATCH_WRITER_H

#include <stdint.h>

#include "patcher/profile.h"

// Values the program flow sets before it calls PatchTarget.
extern int16_t DeadZone;
extern uint8_t PatchValue;
extern bool RestoreMode;
extern bool PatchFailed;

// Sets PatchValue and RestoreMode for a dead zone: the byte most sites
// are given, and whether the game's own bytes go back instead.
void SetPatchMode(int16_t deadZone);

// Recognises the file and writes the build's patch table into it, or
// reports it as not patched and sets PatchFailed.
void PatchTarget(const char* fileName);

// The same with an explicit profile.
void PatchTargetWith(const TargetProfile& profile, const char* fileName);

#endif
