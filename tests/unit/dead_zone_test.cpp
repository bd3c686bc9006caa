/*
 * Feeds ConvertDeadZone a table of argument texts and checks both its verdict and what it leaves
 * in the output value. The accepted rows are decimal or $-prefixed hexadecimal numbers from 0 to
 * 32, with leading spaces, a sign before the $ and runs of leading zeros; the rejected rows leave
 * that range or break the form.
 */
#include <gtest/gtest.h>

#include "app/dead_zone.h"

struct ConversionCase {
  const char* Text;
  bool Valid;
  int16_t Value;
};

TEST(DeadZoneArgument, FollowsTheGrammarAndTheRange) {
  const ConversionCase cases[] = {
      {"0", true, 0},        {"1", true, 1},         {"32", true, 32},
      {"-0", true, 0},       {"+0", true, 0},        {"000", true, 0},
      {"$0", true, 0},       {"+5", true, 5},        {"0005", true, 5},
      {"$1F", true, 31},     {"$1f", true, 31},      {"$20", true, 32},
      {" 5", true, 5},       {"   +$a", true, 10},   {"-$0", true, 0},
      {"+$20", true, 32},    {"$0000000000020", true, 32},
      {"00000000000000000000032", true, 32},
      {"33", false, 0},      {"100", false, 0},      {"-1", false, 0},
      {"$21", false, 0},     {"-$1", false, 0},      {"", false, 0},
      {"$", false, 0},       {"+", false, 0},        {"-", false, 0},
      {"+ 5", false, 0},     {"5 ", false, 0},       {"0x1F", false, 0},
      {"5.0", false, 0},     {"5a", false, 0},       {"--5", false, 0},
      {"+-5", false, 0},     {"$-5", false, 0},      {"$ 5", false, 0},
      {"\"5\"", false, 0},   {"\t5", false, 0},      {"$g", false, 0},
      // Twenty digits, and numbers that wrap a 16- or 32-bit value to 5.
      {"12345678901234567890", false, 0},
      {"65541", false, 0},   {"4294967301", false, 0},
      {"$10005", false, 0},  {"$100000005", false, 0},
      {"-65531", false, 0},  {"99999999999999999999999999999999999999995", false, 0},
  };
  for (const ConversionCase& c : cases) {
    // -99 is no accepted value, so it shows a store that must not happen: for "33" the call
    // returns false and value is still -99.
    int16_t value = -99;
    EXPECT_EQ(ConvertDeadZone(c.Text, value), c.Valid) << "argument \"" << c.Text << "\"";
    EXPECT_EQ(value, c.Valid ? c.Value : -99) << "argument \"" << c.Text << "\"";
  }
}
