// RB.EXE, Red Baron Mission Builder.
#include "patcher/profile.h"
#include "profiles/version.h"

// Describes one program as constant data: its name, target file, title line and the writer for
// each patch site. The extern gives this const the external linkage that other files need.
extern const TargetProfile KeldraProfile = {
    "KELDRA",
    "RB.EXE",
    "          Red Baron Mission Builder Quorvane #6  V" PROGRAM_VERSION,
    {
        {144, WritePatchValue, 0, 0},
        {149, WritePatchValue, 0, 0},
        {151, WriteModeByte, 0x2C, 0x3C},
        {152, WriteDeadZone, 0, 0x08},
        {153, WriteModeByte, 0x79, 0x73},
        {309, WritePatchValue, 0, 0},
        {325, WritePatchValue, 0, 0},
        {376, WriteGuardedPatchValue, 0, 0},
        {392, WritePatchValue, 0, 0},
    },
};
