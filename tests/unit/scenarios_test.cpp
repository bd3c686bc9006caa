// The list of runs every runner plays: each has a name of its own, and
// every runner it names can play it, as scenarios.h says what each can,
// so that a runner never finds out after a boot of DOS or a browser.
#include <gtest/gtest.h>

#include <set>

#include "tests/scenarios.h"

using namespace expected;

TEST(Scenarios, EachHasItsOwnNameAndItsRunnersCanPlayIt) {
  std::set<std::string> names;
  const Runner runners[] = {Posix, Windows, DosBox, FreeDos, Web, DosBoxPure};
  for (const Scenario& s : Scenarios()) {
    EXPECT_TRUE(names.insert(s.Name).second) << s.Name << " is the name of another scenario too";
    EXPECT_NE(s.Runs, 0u) << s.Name << " is played by no runner";
    for (const Runner r : runners) {
      if ((s.Runs & r) != 0) EXPECT_EQ(CannotPlay(r, s), "") << s.Name << ", runner " << r;
    }
  }
  // A runner's limits are its own: a break is no key the DOSBox runners
  // type ahead, Ctrl-C typed as a key no terminal's.
  const Scenario broken = {.Name = "a break", .Program = KeldraGame, .Key = Answer::Break};
  EXPECT_NE(CannotPlay(DosBox, broken), "");
  EXPECT_NE(CannotPlay(DosBoxPure, broken), "");
  EXPECT_EQ(CannotPlay(FreeDos, broken), "");
  const Scenario typed = {.Name = "Ctrl-C typed", .Program = KeldraGame, .Key = Answer::CtrlC};
  EXPECT_NE(CannotPlay(Posix, typed), "");
  EXPECT_NE(CannotPlay(Web, typed), "");
  EXPECT_EQ(CannotPlay(FreeDos, typed), "");
}
