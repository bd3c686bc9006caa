// AP.EXE, Aces of the Pacific.
#include "patcher/profile.h"
#include "profiles/version.h"

// Holds another program's patch sites purely as data, with no guarded writer among them. Without
// extern the const would be local to this file, and BuildProfile could not bind to it.
extern const TargetProfile VansorProfile = {
    "VANSOR",
    "AP.EXE",
    "             Aces of the Pacific Quorvane #3  V" PROGRAM_VERSION,
    {
        {134, WritePatchValue, 0, 0},
        {139, WritePatchValue, 0, 0},
        {141, WriteModeByte, 0x2C, 0x3C},
        {142, WriteDeadZone, 0, 0x08},
        {143, WriteModeByte, 0x79, 0x73},
        {316, WritePatchValue, 0, 0},
        {332, WritePatchValue, 0, 0},
        {400, WritePatchValue, 0, 0},
        {416, WritePatchValue, 0, 0},
    },
};
