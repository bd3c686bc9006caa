// The test programs run the core with the RB.EXE profile as the build's.
#include "patcher/profile.h"

const TargetProfile& BuildProfile = KeldraProfile;
