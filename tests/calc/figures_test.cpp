// The figures the computation derives from the vector once (Session::figures):
// work income before and after the allowances, the gross taxes and the
// savings rates, the net taxes with the amounts added to them, and the
// pages of the view.
#include <gtest/gtest.h>

#include "base/date.h"
#include "calc/figures.h"
#include "calc/minimos.h"
#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;

TEST(Figures, WorkIncomeBeforeAndAfterTheAllowances) {
  struct Case {
    const char* name;
    Money money, kind, plans, v18, v17, irregular, expenses, mobility, disabled;
    Money income, net, after, other, mobility_applied, disabled_applied;
  } cases[] = {
      {"every part of the income", 20000.00_eur, 1000.00_eur, 500.00_eur, 200.00_eur, 100.00_eur,
       300.00_eur, 1200.00_eur, 1000.00_eur, 0.00_eur,  //
       21500.00_eur, 20300.00_eur, 17300.00_eur, 2000.00_eur, 1000.00_eur, 0.00_eur},
      // 1500 of net: the 2000 of other expenses take it whole.
      {"net below the other expenses", 1500.00_eur, {}, {}, {}, {}, {}, {}, 800.00_eur,
       3500.00_eur,  //
       1500.00_eur, 1500.00_eur, 0.00_eur, 1500.00_eur, 0.00_eur, 0.00_eur},
      // The disabled-worker increment takes what the mobility leaves.
      {"increments cut to the net", 5000.00_eur, {}, {}, {}, {}, {}, 1000.00_eur, 1500.00_eur,
       3500.00_eur,  //
       5000.00_eur, 4000.00_eur, 0.00_eur, 2000.00_eur, 1500.00_eur, 500.00_eur},
      // A negative net keeps no allowance.
      {"expenses above the income", 1000.00_eur, {}, {}, {}, {}, 200.00_eur, 1500.00_eur,
       500.00_eur, {},  //
       800.00_eur, -700.00_eur, -700.00_eur, 0.00_eur, 0.00_eur, 0.00_eur},
  };
  for (const Case& c : cases) {
    Session s;
    auto& L = s.A_LIQUI;
    L[liq::kWorkMoney] = c.money;
    L[liq::kWorkInKind] = c.kind;
    L[liq::kWorkEmployerPlans] = c.plans;
    L[liq::kWorkV18] = c.v18;
    L[liq::kWorkV17] = c.v17;
    L[liq::kWorkIrregularReduction] = c.irregular;
    L[liq::kWorkExpenses] = c.expenses;
    L[liq::kMobilityIncrement] = c.mobility;
    L[liq::kDisabledWorkerIncrement] = c.disabled;
    ApplyWorkAllowances(s, 3500.00_eur);
    EXPECT_EQ(s.figures.work_income, c.income) << c.name;
    EXPECT_EQ(s.figures.work_net, c.net) << c.name;
    EXPECT_EQ(s.figures.work_net_after_allowances, c.after) << c.name;
    EXPECT_EQ(L[liq::kOtherWorkExpenses], c.other) << c.name;
    EXPECT_EQ(L[liq::kMobilityIncrement], c.mobility_applied) << c.name;
    EXPECT_EQ(L[liq::kDisabledWorkerIncrement], c.disabled_applied) << c.name;
  }
}

// Net work income 12000 (other income none), period ending before
// 05-07-2018: the reduction 3700 - 867.19 = 2832.81 comes off the net after
// the 2000 of other expenses, and that net is what the pages show as 6 + 7.
TEST(Figures, WorkNetAfterAllowancesIsSlotSixBeforeTheReduction) {
  Session s;
  auto& L = s.A_LIQUI;
  L[liq::kWorkMoney] = 14000.00_eur;
  L[liq::kWorkExpenses] = 2000.00_eur;
  L[liq::kGeneralIncome] = 10000.00_eur;
  ApplyWorkIncome(s, 10000.00_eur, Money(), Date::FromYmd(2018, 6, 30));
  EXPECT_EQ(s.figures.work_net, 12000.00_eur);
  EXPECT_EQ(s.figures.work_net_after_allowances, 10000.00_eur);
  EXPECT_EQ(L[liq::kWorkReduction], 2832.81_eur);
  EXPECT_EQ(L[liq::kWorkNet], 7167.19_eur);
  EXPECT_EQ(L[liq::kWorkNet] + L[liq::kWorkReduction], s.figures.work_net_after_allowances);
  EXPECT_EQ(L[liq::kGeneralIncome], 7167.19_eur);
}

TEST(Figures, GrossTaxesAndSavingsRates) {
  struct Case {
    const char* name;
    Money savings_base, state_savings, regional_savings;
    Money state_rate, regional_rate;
  } cases[] = {
      // 200 / 300 = 66.666 %: rounded, not cut, to 66.67.
      {"rounded rates", 300.00_eur, 200.00_eur, 100.00_eur, 66.67_eur, 33.33_eur},
      // 117.28 / 1234.56 = 9.4997 %.
      {"a rate just below a half", 1234.56_eur, 117.28_eur, 117.28_eur, 9.50_eur, 9.50_eur},
      {"no savings base", 0.00_eur, 50.00_eur, 50.00_eur, 0.00_eur, 0.00_eur},
  };
  for (const Case& c : cases) {
    Session s;
    auto& L = s.A_LIQUI;
    L[liq::kStateTaxAnnuities] = 100.00_eur;
    L[liq::kStateTaxRest] = 2000.00_eur;
    L[liq::kStateTaxOnMinimum] = 500.00_eur;
    L[liq::kRegionalTaxAnnuities] = 90.00_eur;
    L[liq::kRegionalTaxRest] = 1800.00_eur;
    L[liq::kRegionalTaxOnMinimum] = 450.00_eur;
    L[liq::kStateSavingsTax] = c.state_savings + 10.00_eur;
    L[liq::kStateSavingsTaxOnMinimum] = 10.00_eur;
    L[liq::kRegionalSavingsTax] = c.regional_savings + 20.00_eur;
    L[liq::kRegionalSavingsTaxOnMinimum] = 20.00_eur;
    L[liq::kSavingsLiquidBase] = c.savings_base;
    DeriveGrossTaxes(s);
    const IncomeFigures& f = s.figures;
    EXPECT_EQ(f.state_gross_general, 1600.00_eur) << c.name;
    EXPECT_EQ(f.regional_gross_general, 1440.00_eur) << c.name;
    EXPECT_EQ(f.state_gross_savings, c.state_savings) << c.name;
    EXPECT_EQ(f.regional_gross_savings, c.regional_savings) << c.name;
    EXPECT_EQ(f.state_gross, 1600.00_eur + c.state_savings) << c.name;
    EXPECT_EQ(f.regional_gross, 1440.00_eur + c.regional_savings) << c.name;
    EXPECT_EQ(f.state_savings_rate, c.state_rate) << c.name;
    EXPECT_EQ(f.regional_savings_rate, c.regional_rate) << c.name;
  }
}

// The amounts added to the tax are shared half and half: 0.01 goes to the
// state, 0.03 splits 0.02 / 0.01; both shares add up to the whole. The
// regional share against its advance payments.
TEST(Figures, NetTaxesWithTheAmountsAddedToThem) {
  Session s;
  auto& L = s.A_LIQUI;
  L[liq::kStateNetTax] = 1000.00_eur;
  L[liq::kRegionalNetTax] = 800.00_eur;
  L[liq::kAddedDc20] = 10.00_eur;
  L[liq::kAddedDc21] = 20.00_eur;
  L[liq::kAddedDc22] = 30.00_eur;
  L[liq::kAddedDc23] = 40.00_eur;
  L[liq::kAddedDc7] = 0.01_eur;
  L[liq::kAddedDc8] = 0.03_eur;
  L[liq::kDoubleTaxation] = 100.01_eur;
  L[liq::kDeductionDc24] = 40.00_eur;
  DeriveNetTaxTotals(s);
  EXPECT_EQ(s.figures.state_net_total, 1030.03_eur);
  EXPECT_EQ(s.figures.regional_net_total, 870.01_eur);
  EXPECT_EQ(s.figures.net_total, 1900.04_eur);
  // The regional share bears half of the double-taxation deductions.
  EXPECT_EQ(s.figures.regional_share_deductions, 70.01_eur);
  EXPECT_EQ(s.figures.regional_share, 800.00_eur);
  // ... and is never negative.
  L[liq::kDeductionDc24] = 2000.00_eur;
  DeriveNetTaxTotals(s);
  EXPECT_EQ(s.figures.regional_share_deductions, 1050.01_eur);
  EXPECT_EQ(s.figures.regional_share, 0.00_eur);
  EXPECT_EQ(StateHalf(0.01_eur), 0.01_eur);
  EXPECT_EQ(RegionalHalf(0.01_eur), 0.00_eur);
}

// A view page that shows a section with data is never "without data",
// whichever form page the computation flagged for it; the form's own
// flags stay as the computation set them.
TEST(Figures, ViewPagesShowSectionsOfOtherFormPages) {
  struct Case {
    int section;    // A_APARTADO flag set alone
    int view_page;  // the view page that shows it (entry view_page - 1)
  } cases[] = {
      {apartado::kImputedE2, 8},     {apartado::kAttributedD6, 8},
      {apartado::kGainsF3Other, 10}, {apartado::kF4Savings, 10},
      {apartado::kGainsF3Kind0, 10}, {apartado::kOtherDataDc, 11},
      {apartado::kF4General, 11},    {apartado::kGainsF5, 11},
      {apartado::kCarriedM4, 20},    {apartado::kGainsF3Kind8, 9},
  };
  for (const Case& c : cases) {
    Session s;
    s.A_APARTADO[static_cast<size_t>(c.section)] = Money::Units(1);
    // What the computation flags for the form.
    if (c.section == apartado::kAttributedD6) s.A_PAGINA[7] = Money::Units(1);
    const Slots<Money, 24> form = s.A_PAGINA;
    DeriveViewPages(s);
    EXPECT_TRUE(s.figures.view_pages[static_cast<size_t>(c.view_page - 1)] > Money())
        << "section flag " << c.section << ", view page " << c.view_page;
    EXPECT_EQ(s.A_PAGINA.v, form.v) << "section flag " << c.section;
  }
  // The regional deductions (view page 21) and the DC 6 deduction (19).
  Session slots;
  slots.A_LIQUI[liq::kRegionalDeductions] = 12.00_eur;
  slots.A_LIQUI[liq::kDeductionDc6] = 3.00_eur;
  DeriveViewPages(slots);
  EXPECT_FALSE(slots.figures.view_pages[20].is_zero());
  EXPECT_FALSE(slots.figures.view_pages[18].is_zero());
  EXPECT_TRUE(slots.A_PAGINA[20].is_zero());
  // Nothing set: nothing flagged.
  Session none;
  DeriveViewPages(none);
  for (int k = 1; k <= 24; ++k) {
    EXPECT_TRUE(none.figures.view_pages[static_cast<size_t>(k)].is_zero()) << k;
  }
}

}  // namespace
}  // namespace declarix::calc
