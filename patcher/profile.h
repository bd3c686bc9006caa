// The constant record that tells the two programs apart.
#ifndef PATCHER_PROFILE_H
#define PATCHER_PROFILE_H

#include <stdint.h>

// How the byte written at a patch site is chosen.
enum SiteRule : uint8_t {
  WritePatchValue,
  WriteModeByte,
  WriteDeadZone,
  WriteGuardedPatchValue,
};

// PatchValue is BasePatchValue + DeadZone: the game's own 127 for 0, 128
// to 159 for a dead zone of 1 to MaxDeadZone.
const uint8_t BasePatchValue = 127;
const int16_t MaxDeadZone = 32;

// A guarded site holding more than GuardLimit receives GuardByte.
const uint8_t GuardLimit = 160;
const uint8_t GuardByte = 255;

struct PatchSite {
  uint16_t Distance;
  SiteRule Rule;
  uint8_t PatchByte;
  uint8_t RestoreByte;
};

const int PatchTableRows = 9;

struct TargetProfile {
  const char* ProgramName;
  const char* TargetFile;
  const char* TitleLine;
  PatchSite PatchTable[PatchTableRows];
};

extern const TargetProfile KeldraProfile;
extern const TargetProfile VansorProfile;

// The one profile this program was built with.
extern const TargetProfile& BuildProfile;

#endif
