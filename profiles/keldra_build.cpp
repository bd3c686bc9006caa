// Binds the KELDRA program to the RB.EXE profile.
#include "patcher/profile.h"

const TargetProfile& BuildProfile = KeldraProfile;
