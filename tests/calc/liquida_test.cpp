// Liquid bases, deductions and result. Figures worked by hand.

#include "calc/liquida.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "calc/minimos.h"
#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using namespace liq;

// Checks the liquidation stage against figures worked by hand. Most tests feed table rows into one
// free function and compare the fields of the struct it returns: base reductions, the minimum
// split, tapered and donation deductions, chained limits and carried-forward balances. The last
// test runs LiquidationStage on a whole Session. It seeds A_LIQUI, A_OD_BASE and A_DC only after
// ClearLiquidationSlots, and checks only the slots each case lists. This first test shows that the
// joint reduction and pensions use up the general base first, and only what is left of them falls
// on the savings base.
TEST(BaseReductions, GeneralFirstThenSavings) {
  struct Case {
    const char* name;
    Money general, savings, joint, pensions;
    Money joint_general, pensions_general, joint_savings, pensions_savings;
  } cases[] = {
      // 3400 and 1600 on the general base; the other 1400 of pensions on savings
      {"joint 3400 and pensions 3000 on 5000", 5000.00_eur, 2000.00_eur, 3400.00_eur,
       3000.00_eur, 3400.00_eur, 1600.00_eur, 0.00_eur, 1400.00_eur},
      {"savings smaller than the rest", 5000.00_eur, 1000.00_eur, 3400.00_eur, 3000.00_eur,
       3400.00_eur, 1600.00_eur, 0.00_eur, 1000.00_eur},
      // joint 2000 general, rest 1400 on savings first, then pensions 3000
      {"joint first on the savings base", 2000.00_eur, 5000.00_eur, 3400.00_eur, 3000.00_eur,
       2000.00_eur, 0.00_eur, 1400.00_eur, 3000.00_eur},
      {"negative general base", -100.00_eur, 1000.00_eur, 3400.00_eur, 0.00_eur, 0.00_eur,
       0.00_eur, 1000.00_eur, 0.00_eur},
  };
  for (const Case& c : cases) {
    // Only positions 0 (joint) and 5 (pensions) are filled. The assertions read r.general[0] and
    // r.general[5], so each reduction keeps its list position in the result's general array.
    ReductionList list{c.joint, 0.00_eur, 0.00_eur, 0.00_eur, 0.00_eur, c.pensions, 0.00_eur,
                       0.00_eur};
    // With a general base of -100 nothing is absorbed there. The joint 3400 falls on savings and
    // is capped at the savings base of 1000.
    const AppliedReductions r = ApplyBaseReductions(c.general, c.savings, list);
    EXPECT_EQ(r.general[0], c.joint_general) << c.name;
    EXPECT_EQ(r.general[5], c.pensions_general) << c.name;
    EXPECT_EQ(r.joint_savings, c.joint_savings) << c.name;
    EXPECT_EQ(r.pensions_savings, c.pensions_savings) << c.name;
  }
}

// SplitMinimum puts the minimum on the general room first, then on savings. Each part is capped at
// its base, and a negative base takes nothing. Example: room 4000 takes 4000 of 5550, so savings
// takes the other 1550. With room -10, savings takes only its 3000.
TEST(Minimum, GeneralThenSavings) {
  struct Case {
    Money minimum, room, savings, general_part, savings_part;
  } cases[] = {
      {5550.00_eur, 4000.00_eur, 3000.00_eur, 4000.00_eur, 1550.00_eur},
      {5550.00_eur, -10.00_eur, 3000.00_eur, 0.00_eur, 3000.00_eur},
      {5550.00_eur, 10000.00_eur, 0.00_eur, 5550.00_eur, 0.00_eur},
      {5550.00_eur, 4000.00_eur, -5.00_eur, 4000.00_eur, 0.00_eur},
  };
  for (const Case& c : cases) {
    const AppliedMinimum m = SplitMinimum(c.minimum, c.room, c.savings);
    // The case has no name, so the room labels a failing row.
    EXPECT_EQ(m.general, c.general_part) << c.room.ToString();
    EXPECT_EQ(m.savings, c.savings_part) << c.room.ToString();
  }
}

// The limit shrinks by the excess of T over a threshold times the rule's factor, and the rate
// applies to the smaller of base and limit. From the first row the rental threshold is 20000 -
// 2292.80 = 17707.20. At T 24107.20 the excess of 6400 x 1.4125 = 9040 uses up the whole limit, so
// the deduction is 0. Od8 works the same way: 71007.20 - 53007.20 = 18000, and 18000 x 0.375 =
// 6750.
TEST(TaperedDeductions, RentalAndOd8) {
  struct Case {
    const char* name;
    const TaperedRule* rule;
    Money total, base, expected;
  } cases[] = {
      // limit 9040 - 2292.80 x 1.4125 = 5801.42; 10.05 % = 583.0427
      {"rental 9040 with T 20000", &kRentalRule, 20000.00_eur, 9040.00_eur, 583.04_eur},
      {"rental below the limit", &kRentalRule, 20000.00_eur, 5000.00_eur, 502.50_eur},
      {"rental over 9040, low T", &kRentalRule, 15000.00_eur, 10000.00_eur, 908.52_eur},
      {"rental 8000, low T", &kRentalRule, 15000.00_eur, 8000.00_eur, 804.00_eur},
      // limit 9040 - 6292.80 x 1.4125 = 151.42; x 10.05 % = 15.21771
      {"rental, T 24000", &kRentalRule, 24000.00_eur, 9040.00_eur, 15.22_eur},
      {"rental, T 24107.20", &kRentalRule, 24107.20_eur, 9040.00_eur, 0.00_eur},
      // limit 6750 - 6992.80 x 0.375 = 4127.70; 20 % = 825.54
      {"od8 with T 60000", &kOd8Rule, 60000.00_eur, 7000.00_eur, 825.54_eur},
      {"od8 over 6750, low T", &kOd8Rule, 50000.00_eur, 7000.00_eur, 1350.00_eur},
      {"od8, T 71007.20", &kOd8Rule, 71007.20_eur, 7000.00_eur, 0.00_eur},
  };
  for (const Case& c : cases) {
    // Also covers a base below the limit (5000 x 10.05 % = 502.50) and a base over 9040 with a low
    // T (capped at 9040, giving 908.52).
    EXPECT_EQ(TaperedDeduction(*c.rule, c.total, c.base), c.expected) << c.name;
  }
}

// The first 150 of od12 gets 80 %, so 100 gives 80. A limit tied to the bases caps what each
// deduction may use. The third row shows the limit applied before the rates. With zero bases every
// deduction is zero.
TEST(Donations, WithinTheLimitsOfTheBases) {
  struct Case {
    const char* name;
    Money bases;
    DonationBases in;
    DonationDeductions expected;
  } cases[] = {
      {"100 of priority patronage: 80 %", 10000.00_eur, {.od12 = 100.00_eur},
       {.od12 = 80.00_eur}},
      // 120 + 250 x 40 % = 220; limit 1000 - 400 = 600; 112.50 + 50 x 30 % =
      // 127.50; limit 400; 600 capped: 20 % of 400 = 80; nothing left for od10;
      // od9: 15 % of 1000 (10 % of B)
      {"recurrent patronage and the others",
       10000.00_eur,
       {.od9 = 2000.00_eur, .od10 = 100.00_eur, .od11 = 900.00_eur, .od12 = 400.00_eur,
        .od13 = 200.00_eur, .recurrent12 = true},
       {.od9 = 150.00_eur, .od12 = 220.00_eur, .od13 = 127.50_eur, .od11 = 80.00_eur,
        .od10 = 0.00_eur}},
      // limit 15 % of 500 = 75 < 150: 75 x 80 % = 60 (not 120 - 75 x 35 %)
      {"limit below the first 150", 500.00_eur, {.od12 = 200.00_eur, .od13 = 100.00_eur},
       {.od12 = 60.00_eur, .od13 = 0.00_eur}},
      {"no liquid base, no deduction", 0.00_eur, {.od12 = 200.00_eur, .od13 = 200.00_eur},
       {.od12 = 0.00_eur, .od13 = 0.00_eur}},
  };
  for (const Case& c : cases) {
    // Only the five fields the rows set are compared. Designated initialisers leave the others at
    // their default.
    const DonationDeductions d = ComputeDonations(c.bases, c.in);
    EXPECT_EQ(d.od9, c.expected.od9) << c.name;
    EXPECT_EQ(d.od12, c.expected.od12) << c.name << ": " << d.od12.ToString();
    EXPECT_EQ(d.od13, c.expected.od13) << c.name << ": " << d.od13.ToString();
    EXPECT_EQ(d.od11, c.expected.od11) << c.name;
    EXPECT_EQ(d.od10, c.expected.od10) << c.name;
  }
}

// Od2 and od3 share one limit. Od2 takes 15 % of its 5000 = 750. Od3's 15 % is then taken of the
// 4040 left rather than its own 5000. Od4 ends at zero.
TEST(ChainedDeductions, OneLimitForBases2To4) {
  // 20 % of 12080 = 2416; 15 % of 5000 = 750 (4040 left); 15 % of 4040 = 606
  const ChainedDeductions c = ComputeChained(13000.00_eur, 5000.00_eur, 5000.00_eur,
                                             1000.00_eur);
  EXPECT_EQ(c.od1, 2416.00_eur);
  EXPECT_EQ(c.od2, 750.00_eur);
  EXPECT_EQ(c.od3, 606.00_eur);
  EXPECT_EQ(c.od4, 0.00_eur);
}

// Balances are keyed by code. Tax 1000 and 700 available. The share limits run first: 25 % of the
// tax for 1, 2 and 4, and 60 % for 85 and 86. Code 3 is in full. Everything then fits within 700
// in the order 1, 85, 2, 86, 4, ..., 3. So 1 takes 200, 85 takes the remaining 500, and the rest
// get 0.
TEST(CarriedForward, SharesOfTheTaxThenWhatIsLeft) {
  Balances balances;
  balances[1] = 200.00_eur;
  balances[2] = 100.00_eur;
  balances[4] = 50.00_eur;
  balances[85] = 700.00_eur;
  balances[86] = 100.00_eur;
  balances[3] = 30.00_eur;
  Balances applied;
  // 25 % of 1000 = 250: 200, 50, 0; 60 % = 600: 600, 0; 3 in full; then
  // within 700 in the order 1, 85, 2, 86, 4, ..., 3
  ApplyCarriedForward(balances, 1000.00_eur, 700.00_eur, &applied);
  EXPECT_EQ(applied[1], 200.00_eur);
  EXPECT_EQ(applied[85], 500.00_eur);
  EXPECT_EQ(applied[2], 0.00_eur);
  EXPECT_EQ(applied[86], 0.00_eur);
  EXPECT_EQ(applied[4], 0.00_eur);
  EXPECT_EQ(applied[3], 0.00_eur);
  // A code with no balance is left without a value, not set to zero.
  EXPECT_FALSE(applied[5].has_value());

  // balance 84 above 10 % of the tax: 50 %, so 200, 100, 50 all fit
  balances[84] = 100.01_eur;
  ApplyCarriedForward(balances, 1000.00_eur, 10000.00_eur, &applied);
  EXPECT_EQ(applied[1], 200.00_eur);
  EXPECT_EQ(applied[2], 100.00_eur);
  EXPECT_EQ(applied[4], 50.00_eur);
  EXPECT_EQ(applied[85], 600.00_eur);
  EXPECT_EQ(applied[3], 30.00_eur);
  EXPECT_FALSE(applied[84].has_value());  // 78 to 84 are not applied
}

// The whole second stage on small returns.
struct ReturnCase {
  const char* name;
  int region;
  // Input pairs written into A_LIQUI after the slots are cleared.
  std::vector<std::pair<int, Money>> slots;
  // Pairs written into A_OD_BASE, the bases of the deductions.
  std::vector<std::pair<int, Money>> od_base;
  // Pairs written into A_DC, double-taxation amount and limit.
  std::vector<std::pair<int, Money>> dc;
  // Only these A_LIQUI slots are checked, and any other output is free.
  std::vector<std::pair<int, Money>> expected;
};

// In the first return the gross tax 3157.50 is state 1561.50 + regional 1596, and 3157.50 - 3000
// withheld = 157.50. In the second, the shared 663.04 is split 331.52 per half: 1561.50 - 331.52 =
// 1229.98, 1596 - 331.52 = 1264.48, and 2494.46 - 3000 = -505.54. In the Castilla y Leon case the
// regional deductions stop at the regional tax, so it ends at 0.
const ReturnCase kReturns[] = {
    {"general base 20000 in Andalucia, withholdings 3000",
     1,
     {{kGeneralTaxableBase, 20000.00_eur},
      {kStatePersonalMinimum, 5550.00_eur},
      {kRegionalPersonalMinimum, 5550.00_eur},
      {kWithheldTotal, 3000.00_eur}},
     {},
     {},
     // state 2088.75 - 527.25 = 1561.50; regional 2151 - 555 = 1596
     {{kGeneralLiquidBase, 20000.00_eur}, {kStateMinimumGeneral, 5550.00_eur},
      {kGrossTax, 3157.50_eur}, {kStateNetTax, 1561.50_eur}, {kRegionalNetTax, 1596.00_eur},
      {kNetTax, 3157.50_eur}, {kResultingTax, 3157.50_eur}, {kTaxLessWithheld, 157.50_eur},
      {kResult, 157.50_eur}}},

    {"rental and patronage deductions shared half and half",
     1,
     {{kGeneralTaxableBase, 20000.00_eur},
      {kStatePersonalMinimum, 5550.00_eur},
      {kRegionalPersonalMinimum, 5550.00_eur},
      {kWithheldTotal, 3000.00_eur}},
     {{odbase::kOd6Rental, 9040.00_eur}, {odbase::kOd12, 100.00_eur}},
     {},
     // 583.04 + 80 = 663.04; state half 331.52
     {{kRentalDeduction, 583.04_eur}, {kDonationOd12, 80.00_eur},
      {kSharedDeductions, 663.04_eur}, {kStateNetTax, 1229.98_eur},
      {kRegionalNetTax, 1264.48_eur}, {kNetTax, 2494.46_eur}, {kResult, -505.54_eur}}},

    {"joint reduction and pensions reach the savings base",
     1,
     {{kGeneralTaxableBase, 5000.00_eur},
      {kSavingsTaxableBase, 2000.00_eur},
      {kJointReductionAmount, 3400.00_eur},
      {kCompensatoryPensions, 3000.00_eur},
      {kStatePersonalMinimum, 5550.00_eur},
      {kRegionalPersonalMinimum, 5550.00_eur}},
     {},
     {},
     // savings liquid base 600 = 2000 - 1400; all of it covered by the minimum
     {{kJointReductionGeneral, 3400.00_eur}, {kPensionsGeneral, 1600.00_eur},
      {kPensionsSavings, 1400.00_eur}, {kGeneralLiquidBase, 0.00_eur},
      {kSavingsLiquidBase, 600.00_eur}, {kStateMinimumSavings, 600.00_eur},
      {kStateSavingsTax, 57.00_eur}, {kStateSavingsTaxOnMinimum, 57.00_eur},
      {kGrossTax, 0.00_eur}, {kResult, 0.00_eur}}},

    {"double taxation at the general average rate",
     1,
     {{kGeneralTaxableBase, 20000.00_eur},
      {kStatePersonalMinimum, 5550.00_eur},
      {kRegionalPersonalMinimum, 5550.00_eur}},
     {},
     {{dc::kGeneralDoubleTaxAmount, 1000.00_eur}, {dc::kGeneralDoubleTaxLimit, 500.00_eur}},
     // rate 3157.50 x 100 / (20000 - 5550) = 21.85 %; 1000 x 21.85 % = 218.50
     {{kDoubleTaxation, 218.50_eur}, {kResultingTax, 2939.00_eur}}},

    {"Castilla y Leon: regional deductions within the regional tax",
     8,
     {{kGeneralTaxableBase, 20000.00_eur},
      {kStatePersonalMinimum, 5550.00_eur},
      {kRegionalPersonalMinimum, 5550.00_eur}},
     {{odbase::kRegionalFirst, 5000.00_eur}},
     {},
     // regional 2088.75 - 527.25 = 1561.50, all taken by the deductions
     {{kRegionalDeductions, 1561.50_eur}, {kRegionalNetTax, 0.00_eur},
      {kNetTax, 1561.50_eur}}},
};

TEST(LiquidationStage, Returns) {
  for (const ReturnCase& c : kReturns) {
    Session s;
    s.MCOMUNIDAD = c.region;
    // This stale result must not survive ClearLiquidationSlots. The inputs are written only after
    // the clear so they are not wiped.
    s.A_LIQUI[kResult] = 999.00_eur;  // left over from another return
    ClearLiquidationSlots(s);
    for (const auto& [slot, value] : c.slots) s.A_LIQUI[slot] = value;
    for (const auto& [slot, value] : c.od_base) s.A_OD_BASE[slot] = value;
    for (const auto& [slot, value] : c.dc) s.A_DC[slot] = value;
    // ReductionsFromVector reads the session, so it is called only after every input slot is
    // filled.
    LiquidationStage(s, ReductionsFromVector(s));
    for (const auto& [slot, value] : c.expected) {
      EXPECT_EQ(s.A_LIQUI[slot], value)
          << c.name << ": slot " << slot << " = " << s.A_LIQUI[slot].ToString();
    }
  }
}

}  // namespace
}  // namespace declarix::calc
