// Each program's title line names the release the build was made for: a
// version written into a profile's title by hand drifts from the build's
// and fails here, before any screen test.
#include <gtest/gtest.h>

#include <string>

#include "patcher/profile.h"
#include "tests/expected_screens.h"

TEST(Profiles, TitleLineCarriesTheBuildsVersion) {
  for (const TargetProfile* profile : {&KeldraProfile, &VansorProfile}) {
    EXPECT_EQ(profile->TitleLine, expected::TitleLine(*profile)) << profile->ProgramName;
    const std::string title = profile->TitleLine;
    EXPECT_EQ(title.substr(title.size() - 1 - std::string(PACKAGE_VERSION).size()), "V" PACKAGE_VERSION);
  }
}
