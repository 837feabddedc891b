// The 2018 scales: consistency of every table, and the tax they give.

#include "calc/scales_2018.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace declarix::calc {
namespace {

using namespace money_literals;

// Rows whose published tax is not the previous row's tax plus the previous
// rate on the difference. kRunningSum: the law rounds the exact running sum
// of all brackets instead of adding rounded rows (checked below to the
// cent). kAsPublished: the published figure differs from both constructions
// by one cent and the later rows are built on it, so it is the law's figure
// and not a slip of ours.
enum class Published { kRunningSum, kAsPublished };
struct PublishedRow {
  std::string_view scale;
  Money lower;
  Published how;
};
const PublishedRow kPublishedRows[] = {
    // Asturias income: 7791.86 + 16592.80 x 21.5 % = 11359.31; exact running
    // sum 11359.316 -> 11359.32 as published (and 15859.32, 37109.32 after it).
    {"F_CUO03", 70'000.00_eur, Published::kRunningSum},
    // Asturias wealth: 29397.26 + 52677.78 = 82075.04; running sum 82075.045.
    {"PATRIMONIO03", 5'347'998.03_eur, Published::kRunningSum},
    // Illes Balears wealth: 1176.23 + 2352.43 = 3528.66; published 3528.67,
    // and 3528.67 + 654869.76 x 1.24 % = 11649.06 is the next row.
    {"PATRIMONIO04", 681'869.75_eur, Published::kAsPublished},
    // Cataluña wealth: 2632.21 + 6317.32 = 8949.53; published 8949.54, and
    // 8949.54 + 18250.04 = 27199.58 is the next row.
    {"PATRIMONIO09", 1'336'999.51_eur, Published::kAsPublished},
    // Extremadura wealth, built on the running sum: 1253.4438, 3760.2953,
    // 12785.0421.
    {"PATRIMONIO10", 334'252.88_eur, Published::kRunningSum},
    {"PATRIMONIO10", 668'499.75_eur, Published::kRunningSum},
    {"PATRIMONIO10", 1'336'999.51_eur, Published::kRunningSum},
    // Galicia wealth, built on the running sum: 1002.7550, 3041.6609.
    {"PATRIMONIO11", 334'252.88_eur, Published::kRunningSum},
    {"PATRIMONIO11", 668'499.75_eur, Published::kRunningSum},
};

// Exact sum of rate x width over the brackets below `row`, rounded to the cent.
Money RunningSum(const Scale& scale, size_t row) {
  constexpr int64_t kScale = 10'000'000;  // every rate denominator divides this
  __int128 sum = 0;
  for (size_t i = 0; i < row; ++i) {
    const Bracket& b = scale.rows[i];
    const int64_t width = (scale.rows[i + 1].lower - b.lower).cents();
    sum += static_cast<__int128>(width) * b.rate.num * (kScale / b.rate.den);
  }
  return Money::FromCents(DivRoundHalfAway(sum, kScale));
}

// Walks every scale of the program, income and wealth, state and regional:
// each row's tax at its lower limit must be the previous row's tax plus the
// previous rate on the difference, to the cent, unless the row is listed
// above; the tax never falls when the base rises by a cent.
TEST(Scales2018, EveryRowFollowsFromThePreviousOne) {
  bool used[std::size(kPublishedRows)] = {};
  int scales = 0;
  for (const Scale* scale : y2018::AllScales()) {
    ++scales;
    const std::string name(scale->name);
    ASSERT_GE(scale->rows.size(), 2u) << name;
    EXPECT_EQ(scale->rows[0].lower, Money()) << name;
    EXPECT_EQ(scale->rows[0].tax_at_lower, Money()) << name;
    const bool income = name.starts_with("F_CUO") || name.starts_with("AHORRO");
    for (size_t i = 0; i < scale->rows.size(); ++i) {
      const Bracket& row = scale->rows[i];
      // Income rates are kept in percent with two decimals in the vector.
      if (income) {
        EXPECT_TRUE(row.rate.FitsPercentCents()) << name << " row " << i;
      }
      EXPECT_GT(row.rate.num, 0) << name << " row " << i;
      if (i == 0) continue;
      const Bracket& prev = scale->rows[i - 1];
      EXPECT_GT(row.lower, prev.lower) << name << " row " << i;
      EXPECT_GE(row.rate.num * prev.rate.den, prev.rate.num * row.rate.den)
          << name << ": rate falls at row " << i;
      const Money expected = prev.tax_at_lower + ApplyRate(row.lower - prev.lower, prev.rate);
      if (expected == row.tax_at_lower) continue;
      const PublishedRow* listed = nullptr;
      for (size_t k = 0; k < std::size(kPublishedRows); ++k) {
        if (kPublishedRows[k].scale == name && kPublishedRows[k].lower == row.lower) {
          listed = &kPublishedRows[k];
          used[k] = true;
        }
      }
      if (listed == nullptr) {
        ADD_FAILURE() << name << " at " << row.lower.ToString() << ": table says "
                      << row.tax_at_lower.ToString() << ", previous row gives "
                      << expected.ToString();
        continue;
      }
      if (listed->how == Published::kRunningSum) {
        EXPECT_EQ(row.tax_at_lower, RunningSum(*scale, i)) << name << " row " << i;
      } else {
        const int64_t diff = (row.tax_at_lower - expected).cents();
        EXPECT_TRUE(diff == 1 || diff == -1) << name << " row " << i;
      }
    }
    // Never a fall of the tax at a bracket limit, whichever way it is read;
    // a listed row whose published tax is a cent below the previous row's
    // reading may fall by that cent and no more.
    for (size_t i = 1; i < scale->rows.size(); ++i) {
      const Money at = scale->rows[i].lower;
      const Money cent = Money::FromCents(1);
      Money allowed;
      for (const PublishedRow& p : kPublishedRows) {
        if (p.scale == name && p.lower == at) allowed = cent;
      }
      for (auto apply : {&ApplyIncomeScale, &ApplyWealthScale}) {
        const Money below = apply(*scale, at - cent).tax;
        const Money on = apply(*scale, at).tax;
        const Money above = apply(*scale, at + cent).tax;
        EXPECT_LE(below, on + allowed) << name << " row " << i;
        EXPECT_LE(on, above + allowed) << name << " row " << i;
      }
    }
  }
  EXPECT_EQ(scales, 29);  // 18 income names, 2 savings, 9 wealth
  for (size_t k = 0; k < std::size(kPublishedRows); ++k) {
    EXPECT_TRUE(used[k]) << "listed row no longer differs: " << kPublishedRows[k].scale << " "
                         << kPublishedRows[k].lower.ToString();
  }
}

// Tax read from a scale. Expected figures worked by hand.
struct TaxCase {
  const char* name;
  const Scale* scale;
  bool wealth;  // wealth reading (highest lower limit <= base)
  Money base;
  Money tax;
  Money lower;
};

const TaxCase kTaxCases[] = {
    // 12450 x 9.5 % = 1182.75, still in the first bracket
    {"state at 12450", &y2018::StateScale(), false, 12450.00_eur, 1182.75_eur, 0.00_eur},
    // 1182.75 + 0.01 x 12 % = 1182.75 + 0.0012 -> 1182.75
    {"state at 12450.01", &y2018::StateScale(), false, 12450.01_eur, 1182.75_eur, 12450.00_eur},
    // 1182.75 + 7550 x 12 % = 1182.75 + 906 = 2088.75
    {"state at 20000", &y2018::StateScale(), false, 20000.00_eur, 2088.75_eur, 12450.00_eur},
    // 8950.75 + 40000 x 22.5 % = 17950.75
    {"state at 100000", &y2018::StateScale(), false, 100000.00_eur, 17950.75_eur, 60000.00_eur},
    {"state at zero", &y2018::StateScale(), false, 0.00_eur, 0.00_eur, 0.00_eur},
    {"state below zero", &y2018::StateScale(), false, -500.00_eur, 0.00_eur, 0.00_eur},
    // Canarias: 12450.01 x 9.5 % = 1182.75095, first bracket
    {"region 5 at 12450.01", y2018::RegionalScale(5), false, 12450.01_eur, 1182.75_eur,
     0.00_eur},
    // 1182.75 + 0.01 x 12 % -> 1182.75, second bracket
    {"region 5 at 12450.02", y2018::RegionalScale(5), false, 12450.02_eur, 1182.75_eur,
     12450.01_eur},
    // 1182.75 + 5257.20 x 12 % = 1182.75 + 630.864 -> 1813.61
    {"region 5 at 17707.21", y2018::RegionalScale(5), false, 17707.21_eur, 1813.61_eur,
     12450.01_eur},
    // Cataluña: 17707.20 x 12 % = 2124.864 -> 2124.86
    {"region 9 at 17707.20", y2018::RegionalScale(9), false, 17707.20_eur, 2124.86_eur,
     0.00_eur},
    // Posted workers: 144000 + 100000 x 45 % = 189000
    {"region 21 at 700000", y2018::RegionalScale(21), false, 700000.00_eur, 189000.00_eur,
     600000.00_eur},
    // Savings share: 5190 + 10000 x 11.5 % = 6340
    {"savings share at 60000", &y2018::StateSavingsScale(1), false, 60000.00_eur, 6340.00_eur,
     50000.00_eur},
    // Whole savings scale: 10380 + 10000 x 23 % = 12680
    {"whole savings at 60000", &y2018::StateSavingsScale(20), false, 60000.00_eur,
     12680.00_eur, 50000.00_eur},
    // Wealth, state: 167129.45 is a lower limit: 334.26 + 0
    {"wealth at 167129.45", &y2018::WealthScale(0), true, 167129.45_eur, 334.26_eur,
     167129.45_eur},
    // 334.26 + 32870.55 x 0.3 % = 334.26 + 98.61165 -> 432.87
    {"wealth at 200000", &y2018::WealthScale(0), true, 200000.00_eur, 432.87_eur,
     167129.45_eur},
    // Andalucía: 3041.66 + 31500.25 x 1.09 % = 3041.66 + 343.35 = 3385.01
    {"wealth region 1 at 700000", &y2018::WealthScale(1), true, 700000.00_eur, 3385.01_eur,
     668499.75_eur},
    // Illes Balears, mended limit 1336739.51: 11649.06 + 13260.49 x 1.79 %
    // = 11649.06 + 237.36 = 11886.42 (the old limit gave 11813.49 here)
    {"wealth region 4 at 1350000", &y2018::WealthScale(4), true, 1350000.00_eur, 11886.42_eur,
     1336739.51_eur},
    // 11649.06 + 26999.99 x 1.79 % = 11649.06 + 483.30 = 12132.36 (the old
    // limit gave 11983.86 here and 11649.06 one cent higher)
    {"wealth region 4 at 1363739.51", &y2018::WealthScale(4), true, 1363739.51_eur,
     12132.36_eur, 1336739.51_eur},
    // Murcia, mended first rate: 100000 x 0.24 % = 240.00 (0.25 % gave 250.00)
    {"wealth region 13 at 100000", &y2018::WealthScale(13), true, 100000.00_eur, 240.00_eur,
     0.00_eur},
    // Cataluña: 877.41 + 65747.12 x 0.525 % = 877.41 + 345.17238 -> 1222.58
    {"wealth region 9 at 400000", &y2018::WealthScale(9), true, 400000.00_eur, 1222.58_eur,
     334252.88_eur},
    {"wealth at zero", &y2018::WealthScale(0), true, 0.00_eur, 0.00_eur, 0.00_eur},
};

TEST(Scales2018, TaxOnABase) {
  for (const TaxCase& c : kTaxCases) {
    ASSERT_NE(c.scale, nullptr) << c.name;
    const ScaleResult r =
        c.wealth ? ApplyWealthScale(*c.scale, c.base) : ApplyIncomeScale(*c.scale, c.base);
    EXPECT_EQ(r.tax, c.tax) << c.name << ": " << r.tax.ToString();
    EXPECT_EQ(r.lower, c.lower) << c.name;
  }
}

TEST(Scales2018, RegionsWithoutAScale) {
  for (int region : {0, 14, 15, 22, -1}) {
    EXPECT_EQ(y2018::RegionalScale(region), nullptr) << region;
  }
  // Ceuta, Melilla and non-residents share the complementary scale.
  EXPECT_EQ(y2018::RegionalScale(18), y2018::RegionalScale(20));
  EXPECT_EQ(y2018::RegionalScale(19)->name, "F_CUO20");
  EXPECT_EQ(y2018::RegionalScale(7)->name, "F_CUO07");
  // Regions without their own wealth scale use the state one.
  for (int region : {0, 2, 5, 6, 7, 8, 12, 16}) {
    EXPECT_EQ(&y2018::WealthScale(region), &y2018::WealthScale(0)) << region;
  }
}

TEST(Scales2018, WealthExemptMinimums) {
  struct Case {
    int region;
    char disability;
    bool real_obligation;
    Money expected;
  } cases[] = {
      {1, ' ', false, 700000.00_eur},  {2, ' ', false, 400000.00_eur},
      {9, '3', false, 500000.00_eur},  {10, ' ', false, 500000.00_eur},
      {10, '1', false, 600000.00_eur}, {10, '2', false, 600000.00_eur},
      {10, '3', false, 800000.00_eur}, {10, '4', false, 500000.00_eur},
      {17, ' ', false, 600000.00_eur}, {17, '3', false, 1000000.00_eur},
      {2, ' ', true, 700000.00_eur},   {17, '3', true, 700000.00_eur},
      {21, ' ', false, 700000.00_eur},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(y2018::WealthExemptMinimum(c.region, c.disability, c.real_obligation), c.expected)
        << c.region << " '" << c.disability << "' " << c.real_obligation;
  }
}

}  // namespace
}  // namespace declarix::calc
