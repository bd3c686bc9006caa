// Every profile of the build, for the tools that serve all the programs
// (the documents' facts, make-target); no program links this list.
#include "profiles/list.h"

const TargetProfile* const EveryProfile[] = {&KeldraProfile, &VansorProfile};
const int ProfileCount = sizeof EveryProfile / sizeof EveryProfile[0];
