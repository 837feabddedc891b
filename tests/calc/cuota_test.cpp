// Gross income tax (F_CUOTAGEN): situations with the slots they produce.
// Expected figures are worked by hand from the 2018 scales.

#include "calc/cuota.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using namespace liq;

using SlotValues = std::vector<std::pair<int, Money>>;

// One gross-tax situation: a region, the slots set before F_CUOTAGEN, the slots expected after it,
// and the three average rates.
struct Situation {
  const char* name;
  int region;
  // Only these slots are set; every other slot of the fresh Session keeps its default value.
  SlotValues given;     // liquid bases and minimums
  // Only the listed slots are checked; a slot listed as 0.00 must have been written as zero or
  // left at zero.
  SlotValues expected;  // slots after F_CUOTAGEN
  // Average rates in percent, truncated to two decimals: 2151 / 20000 = 10.755 % gives 10.75, not
  // 10.76.
  Money mtipmeda, mtipmedb, mtipmedc;
};

// Rates in the slots are kept in percent (12.00 for 12 %). MTIPMEDC is the combined tax over the
// same base, truncated once: 4239.75 / 20000 = 21.19875 % gives 21.19.
const Situation kSituations[] = {
    {"general base 20000 in Andalucia",
     1,
     {{kGeneralLiquidBaseTaxed, 20000.00_eur}},
     {
         // state: 1182.75 + 7550 x 12 % = 2088.75
         {kStateTaxRest, 2088.75_eur}, {kStateLowerLimit, 12450.00_eur},
         {kStateTaxAtLimitRest, 1182.75_eur}, {kStateRateRest, 12.00_eur},
         // regional: 1245 + 7550 x 12 % = 2151.00
         {kRegionalTaxRest, 2151.00_eur}, {kRegionalLowerLimit, 12450.00_eur},
         {kRegionalTaxAtLimitRest, 1245.00_eur}, {kRegionalRateRest, 12.00_eur},
         {kStateTaxAnnuities, 0.00_eur}, {kStateTaxOnMinimum, 0.00_eur},
     },
     // 2088.75 / 20000 = 10.44375 %; 2151 / 20000 = 10.755 %; 4239.75 / 20000 = 21.19875 %
     10.44_eur, 10.75_eur, 21.19_eur},

    {"minimum 5550 taxed at the first bracket",
     1,
     {{kGeneralLiquidBaseTaxed, 20000.00_eur},
      {kStateMinimumGeneral, 5550.00_eur},
      {kRegionalMinimumGeneral, 5550.00_eur}},
     // 5550 x 9.5 % = 527.25; 5550 x 10 % = 555.00
     {{kStateTaxOnMinimum, 527.25_eur}, {kRegionalTaxOnMinimum, 555.00_eur}},
     // (2088.75 - 527.25) / 20000 = 7.8075 %; (2151 - 555) / 20000 = 7.98 %
     7.80_eur, 7.98_eur, 15.78_eur},

    {"annuities 3000 to children within a base of 20000, Madrid",
     12,
     {{kGeneralLiquidBaseTaxed, 20000.00_eur},
      {kAnnuitiesToChildren, 3000.00_eur},
      {kStateMinimumGeneral, 5550.00_eur},
      {kRegionalMinimumGeneral, 5550.00_eur}},
     {
         // state on 3000: 285.00; on 17000: 1182.75 + 4550 x 12 % = 1728.75
         {kStateTaxAnnuities, 285.00_eur}, {kStateTaxAtLimitAnnuities, 0.00_eur},
         {kStateRateAnnuities, 9.50_eur}, {kStateTaxRest, 1728.75_eur},
         {kStateLowerLimit, 12450.00_eur},
         // minimum 5550 + 1980 = 7530: x 9.5 % = 715.35
         {kStateTaxOnMinimum, 715.35_eur},
         // Madrid on 3000: 270.00; on 17000: 1120.50 + 4550 x 11.2 % = 1630.10
         {kRegionalTaxAnnuities, 270.00_eur}, {kRegionalRateAnnuities, 9.00_eur},
         {kRegionalTaxRest, 1630.10_eur}, {kRegionalTaxAtLimitRest, 1120.50_eur},
         {kRegionalRateRest, 11.20_eur},
         // 7530 x 9 % = 677.70
         {kRegionalTaxOnMinimum, 677.70_eur},
     },
     // (285 + 1728.75 - 715.35) / 20000 = 6.492 %; (270 + 1630.10 - 677.70) / 20000 = 6.112 %
     6.49_eur, 6.11_eur, 12.60_eur},

    {"annuities 3000 above a base of 2500: no split, minimum capped",
     1,
     {{kGeneralLiquidBaseTaxed, 2500.00_eur},
      {kAnnuitiesToChildren, 3000.00_eur},
      {kStateMinimumGeneral, 5550.00_eur},
      {kRegionalMinimumGeneral, 5550.00_eur}},
     // 2500 x 9.5 % = 237.50; minimum 5550 not increased, capped at 237.50
     {{kStateTaxAnnuities, 0.00_eur}, {kStateTaxRest, 237.50_eur},
      {kStateTaxOnMinimum, 237.50_eur}, {kRegionalTaxRest, 250.00_eur},
      {kRegionalTaxOnMinimum, 250.00_eur}},
     0.00_eur, 0.00_eur, 0.00_eur},

    {"region 14 has no regional scale",
     14,
     {{kGeneralLiquidBaseTaxed, 20000.00_eur}, {kRegionalMinimumGeneral, 5550.00_eur}},
     {{kStateTaxRest, 2088.75_eur}, {kRegionalTaxRest, 0.00_eur},
      {kRegionalTaxAnnuities, 0.00_eur}, {kRegionalTaxOnMinimum, 0.00_eur},
      {kRegionalRateRest, 0.00_eur}},
     10.44_eur, 0.00_eur, 10.44_eur},

    {"non-resident with personal obligation: the complementary scale goes to the state",
     20,
     {{kGeneralLiquidBaseTaxed, 20000.00_eur}, {kSavingsLiquidBase, 60000.00_eur}},
     // 2088.75 twice; savings 10380 + 10000 x 23 % = 12680, no regional share
     {{kStateTaxRest, 4177.50_eur}, {kRegionalTaxRest, 0.00_eur},
      {kStateSavingsTax, 12680.00_eur}, {kRegionalSavingsTax, 0.00_eur}},
     // 4177.50 / 20000 = 20.8875 %
     20.88_eur, 0.00_eur, 20.88_eur},

    {"posted worker: the special scale alone, not the state scale besides",
     21,
     {{kGeneralLiquidBaseTaxed, 700000.00_eur}, {kSavingsLiquidBase, 10000.00_eur}},
     // 144000 + 100000 x 45 % = 189000; savings 1140 + 4000 x 21 % = 1980
     {{kStateTaxRest, 189000.00_eur}, {kStateLowerLimit, 600000.00_eur},
      {kStateRateRest, 45.00_eur}, {kRegionalTaxRest, 0.00_eur},
      {kStateSavingsTax, 1980.00_eur}, {kRegionalSavingsTax, 0.00_eur}},
     // 189000 / 700000 = 27 %
     27.00_eur, 0.00_eur, 27.00_eur},

    {"exempt income 10000 taken for the rate of a base of 30000",
     1,
     {{kGeneralLiquidBaseTaxed, 30000.00_eur},
      {kExemptWithProgression, 10000.00_eur},
      {kStateMinimumGeneral, 5550.00_eur},
      {kRegionalMinimumGeneral, 5550.00_eur}},
     {
         // state on 40000: 4362.75 + 4800 x 18.5 % = 5250.75, less 527.25 = 4723.50;
         // rate 4723.50 / 40000 = 0.1180875 -> 0.1180; 30000 x 0.1180 = 3540.00
         {kStateTaxRest, 3540.00_eur},
         // Andalucia on 40000: 4533 + 4800 x 19 % = 5445, less 555 = 4890;
         // rate 0.12225 -> 0.1222; 30000 x 0.1222 = 3666.00
         {kRegionalTaxRest, 3666.00_eur},
         {kStateTaxOnMinimum, 0.00_eur}, {kRegionalTaxOnMinimum, 0.00_eur},
         {kStateTaxAnnuities, 0.00_eur}, {kRegionalTaxAnnuities, 0.00_eur},
     },
     // 3540 / 30000 = 11.80 %; 3666 / 30000 = 12.22 %
     11.80_eur, 12.22_eur, 24.02_eur},

    {"savings base 60000 and the savings part of the minimum",
     1,
     {{kSavingsLiquidBase, 60000.00_eur},
      {kStateMinimumSavings, 5550.00_eur},
      {kRegionalMinimumSavings, 5550.00_eur}},
     // each share: 5190 + 10000 x 11.5 % = 6340; minimum 5550 x 9.5 % = 527.25
     {{kStateSavingsTax, 6340.00_eur}, {kRegionalSavingsTax, 6340.00_eur},
      {kStateSavingsTaxOnMinimum, 527.25_eur}, {kRegionalSavingsTaxOnMinimum, 527.25_eur},
      {kStateTaxRest, 0.00_eur}},
     0.00_eur, 0.00_eur, 0.00_eur},
};

TEST(Cuotagen, Situations) {
  for (const Situation& sit : kSituations) {
    Session s;
    // The region number selects the regional scale; in these situations, regions 14, 20 and 21
    // produce no regional share.
    s.MCOMUNIDAD = sit.region;
    // Leftovers of an earlier computation must not leak into this one.
    s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = 99.99_eur;
    for (const auto& [slot, value] : sit.given) s.A_LIQUI[slot] = value;
    // A single call computes both the state and the regional shares and the three average rates.
    F_CUOTAGEN(s);
    for (const auto& [slot, value] : sit.expected) {
      EXPECT_EQ(s.A_LIQUI[slot], value)
          << sit.name << ": slot " << slot << " = " << s.A_LIQUI[slot].ToString();
    }
    EXPECT_EQ(s.MTIPMEDA, sit.mtipmeda) << sit.name << ": " << s.MTIPMEDA.ToString();
    EXPECT_EQ(s.MTIPMEDB, sit.mtipmedb) << sit.name << ": " << s.MTIPMEDB.ToString();
    EXPECT_EQ(s.MTIPMEDC, sit.mtipmedc) << sit.name << ": " << s.MTIPMEDC.ToString();
  }
}

// SplitGeneralBase separates the annuities to children from the rest of the general base, with the
// increase of the minimum that the split brings.
TEST(Cuotagen, SplitOfTheGeneralBase) {
  // Inputs are the general base, the annuities and the exempt income; expected results are
  // annuities, rest and minimum increase.
  struct Case {
    Money base, annuities, exempt;
    GeneralBaseSplit expected;
  } cases[] = {
      {20000.00_eur, 3000.00_eur, 0.00_eur, {3000.00_eur, 17000.00_eur, 1980.00_eur}},
      {2500.00_eur, 3000.00_eur, 0.00_eur, {0.00_eur, 2500.00_eur, 0.00_eur}},
      {3000.00_eur, 3000.00_eur, 0.00_eur, {0.00_eur, 3000.00_eur, 0.00_eur}},
      {20000.00_eur, 0.00_eur, 500.00_eur, {0.00_eur, 20500.00_eur, 0.00_eur}},
      {0.00_eur, 3000.00_eur, 0.00_eur, {0.00_eur, 0.00_eur, 0.00_eur}},
  };
  // The cases show the rules: 20000 with 3000 of annuities splits into 3000 and 17000 plus an
  // increase of 1980; when the annuities equal or exceed the base (3000 on 3000, or on 2500)
  // nothing is split; exempt income of 500 is added to the rest (20500); a zero base gives all
  // zeros.
  for (const Case& c : cases) {
    const GeneralBaseSplit got = SplitGeneralBase(c.base, c.annuities, c.exempt);
    EXPECT_EQ(got.annuities, c.expected.annuities) << c.base.ToString();
    EXPECT_EQ(got.rest, c.expected.rest) << c.base.ToString();
    EXPECT_EQ(got.minimum_increase, c.expected.minimum_increase) << c.base.ToString();
  }
}

}  // namespace
}  // namespace declarix::calc
