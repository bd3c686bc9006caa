// Every profile of the build, one for each program, for the tools.
#ifndef PROFILES_LIST_H
#define PROFILES_LIST_H

#include "patcher/profile.h"

extern const TargetProfile* const EveryProfile[];
extern const int ProfileCount;

#endif
