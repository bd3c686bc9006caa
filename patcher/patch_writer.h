// Writes the profile's patch table into the recognised target file.
#ifndef PATCHER_PATCH_WRITER_H
#define PATCHER_PATCH_WRITER_H

#include <stdint.h>

#include "patcher/profile.h"

// The patch's values, which this module defines: the dead zone (the
// argument reads into it), the byte most sites are given, whether the
// game's own bytes go back instead, and whether the last PatchTarget
// left the file unpatched.
extern int16_t DeadZone;
extern uint8_t PatchValue;
extern bool RestoreMode;
extern bool PatchFailed;

// Sets the three values that belong together for a dead zone: DeadZone,
// PatchValue and RestoreMode.
void SetPatchMode(int16_t deadZone);

// Recognises the file and writes the build's patch table into it, or
// reports it as not patched and sets PatchFailed.
void PatchTarget(const char* fileName);

// The same with an explicit profile.
void PatchTargetWith(const TargetProfile& profile, const char* fileName);

#endif
