// Binds the VANSOR program to the AP.EXE profile.
#include "patcher/profile.h"

const TargetProfile& BuildProfile = VansorProfile;
