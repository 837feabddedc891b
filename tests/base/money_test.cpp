// Exact money: rounding half away from zero, truncated averages, literals.

#include "base/money.h"

#include <gtest/gtest.h>

namespace declarix {
namespace {

using namespace money_literals;

Money C(int64_t cents) { return Money::FromCents(cents); }

// Every way the program rounds a product, in one table. Expected values are
// worked out by hand from the exact product (in cents).
struct RoundCase {
  const char* name;
  int64_t base_cents;
  Rate rate;
  int64_t expected_cents;
};

const RoundCase kRoundCases[] = {
    // exact halves go away from zero
    {"half cent up", 1, Rate{1, 2}, 1},                // 0.5 cent
    {"half cent negative", -1, Rate{1, 2}, -1},        // -0.5 cent
    {"one and a half", 3, Rate{1, 2}, 2},              // 1.5 cents
    {"one and a half negative", -3, Rate{1, 2}, -2},   // -1.5 cents
    {"2.01 at 50 % (1.005 in binary is below half)", 201, Rate{50, 100}, 101},
    {"-2.01 at 50 %", -201, Rate{50, 100}, -101},
    // near halves stay on their side
    {"0.4999 cent", 4999, Rate{1, 10000}, 0},
    {"0.5001 cent", 5001, Rate{1, 10000}, 1},
    {"-0.4999 cent", -4999, Rate{1, 10000}, 0},
    {"-0.5001 cent", -5001, Rate{1, 10000}, -1},
    // 12450.01 x 9.5 % = 1182.75095
    {"state scale just above 12450", 1245001, Rate{95, 1000}, 118275},
    // 7750 x 11.75 % = 910.625 -> 910.63
    {"Galician bracket, exact half", 775000, Rate{1175, 10000}, 91063},
    // 66593 x 21.5 % = 14317.495 -> 14317.50
    {"Catalan bracket, exact half", 6659300, Rate{215, 1000}, 1431750},
    // 5347998.03 x 2.1 % = 112307.95863
    {"large wealth product", 534799803, Rate{21, 1000}, 11230796},
    {"zero rate", 123456, Rate{0, 100}, 0},
};

TEST(MoneyRounding, ProductsRoundHalfAwayFromZero) {
  for (const RoundCase& c : kRoundCases) {
    EXPECT_EQ(ApplyRate(C(c.base_cents), c.rate).cents(), c.expected_cents) << c.name;
    EXPECT_EQ(MulRate(C(c.base_cents), c.rate.num, c.rate.den).cents(), c.expected_cents)
        << c.name;
  }
}

// Proportions ROUND(a x b / c, 2) and truncated percentages.
TEST(MoneyRounding, ProportionsAndTruncatedAverages) {
  // 100000 x 3385.01 / 1400000 = 241.7864...
  EXPECT_EQ(MulDiv(100000.00_eur, 3385.01_eur, 1400000.00_eur), 241.79_eur);
  // 0.01 x 0.01 / 0.02 = 0.005 -> 0.01; negative -> -0.01
  EXPECT_EQ(MulDiv(C(1), C(1), C(2)), C(1));
  EXPECT_EQ(MulDiv(C(-1), C(1), C(2)), C(-1));
  // 5250.75 / 40000 = 13.126875 % -> 13.12 (truncated, never rounded up)
  EXPECT_EQ(TruncatedPercent(5250.75_eur, 40000.00_eur), 13.12_eur);
  // 0.02 / 0.03 = 66.666 % -> 66.66; negative truncates toward zero: -66.66
  EXPECT_EQ(TruncatedPercent(C(2), C(3)), 66.66_eur);
  EXPECT_EQ(TruncatedPercent(C(-2), C(3)), -66.66_eur);
  // ratio to four decimals: 5250.75 / 40000 = 0.13126875 -> 0.1312
  EXPECT_EQ(TruncatedRatio4(5250.75_eur, 40000.00_eur), (Rate{1312, 10000}));
}

TEST(MoneyLiterals, AmountsAndRatesAreExact) {
  static_assert(12'450.00_eur == Money::FromCents(1245000));
  static_assert(0.5_eur == Money::FromCents(50));
  static_assert(7_eur == Money::Units(7));
  static_assert(9.5_pct == Rate{95, 1000});
  static_assert(12.0_pct == Rate{12, 100});
  static_assert(0.315_pct == Rate{315, 100000});
  // (12000 - 11250) x 1.15625 = 867.1875 -> 867.19
  EXPECT_EQ(ApplyRate(750.00_eur, 115.625_pct), 867.19_eur);
  EXPECT_TRUE((11.75_pct).FitsPercentCents());
  EXPECT_EQ((11.75_pct).PercentAsMoney(), 11.75_eur);
  EXPECT_FALSE((0.315_pct).FitsPercentCents());
  EXPECT_EQ(PercentRate(12.34_eur), (Rate{1234, 10000}));
}

TEST(MoneyText, ParseAndPrintRoundTrip) {
  struct Case {
    const char* text;
    bool ok;
    int64_t cents;
    const char* printed;
  } cases[] = {
      {"1234.5", true, 123450, "1234.50"},
      {"  -12.00", true, -1200, "-12.00"},
      {"", true, 0, "0.00"},
      {"-0.05", true, -5, "-0.05"},
      {"1.234", false, 0, ""},
      {"1.2.3", false, 0, ""},
      {"12a", false, 0, ""},
  };
  for (const Case& c : cases) {
    Money m;
    ASSERT_EQ(Money::Parse(c.text, &m), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(m.cents(), c.cents) << c.text;
    EXPECT_EQ(m.ToString(), c.printed) << c.text;
  }
}

}  // namespace
}  // namespace declarix
