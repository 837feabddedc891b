#include "cover/nif.h"

#include <gtest/gtest.h>

namespace declarix::cover {
namespace {

TEST(NifTest, CheckCompletesAndRefusesAsTheOperatorExpects) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* after;
  };
  const Case cases[] = {
      {"12345678  ", false, " 12345678Z"},  // digits only: completed after one refusal
      {" 12345678Z", true, " 12345678Z"},   // ... and accepted when confirmed again
      {"12345678A ", false, " 12345678Z"},  // wrong letter corrected, refused once
      {"1234567L  ", true, "  1234567L"},   // seven digits: 1234567 % 23 = 19 -> L
      {"X1234567L ", true, "X1234567L "},   // foreigners' numbers pass unchecked
      {"          ", true, "          "},   // blank
      {"NO TIENE  ", true, "NO TIENE  "},
      {"00000000T ", true, "00000000T "},   // number 0 passes unchanged
      {"1234567890", false, "1234567890"},  // too long to complete: refused as typed
  };
  for (const auto& c : cases) {
    std::string t = c.typed;
    EXPECT_EQ(CheckNif(&t), c.accepted) << c.typed;
    EXPECT_EQ(t, c.after) << c.typed;
  }
}

TEST(NifTest, LetterTableFollowsTheRemainderBy23) {
  EXPECT_EQ(NifLetter(0), 'T');
  EXPECT_EQ(NifLetter(22), 'E');
  EXPECT_EQ(NifLetter(12345678), 'Z');
  EXPECT_EQ(NifLetter(23 * 1000 + 3), 'A');
}

TEST(NifTest, RegionCodesSkipFourteenAndFifteen) {
  for (int c = -1; c <= 23; ++c)
    EXPECT_EQ(IsValidRegion(c), (c >= 1 && c <= 13) || (c >= 16 && c <= 21)) << c;
  size_t n = 0;
  Regions(&n);
  EXPECT_EQ(n, 19u);
}

}  // namespace
}  // namespace declarix::cover
