// Pages "12" to "21" of the income-return viewer: bases, reductions,
// minimums, taxes, deductions and the result.
#include <algorithm>
#include <string>
#include <vector>

#include "calc/figures.h"
#include "shell/kit.h"
#include "store/schema.h"
#include "view/gather.h"
#include "view/planes.h"
#include "view/visuro.h"

namespace declarix::view {

using namespace calc::liq;
namespace ap = calc::apartado;

namespace {

// The person at `position` of the per-declarant arrays (the declarants of
// the return in order): "DECLAR.", "CONYUG.", "HIJO n".
std::string PersonLabel(const Viewer& v, int position) {
  std::string decls = v.s.MMENUVIS;
  if (!decls.empty() && decls[0] == '0') decls.erase(0, 1);
  if (position < 1 || position > static_cast<int>(decls.size())) return "";
  const int d = decls[static_cast<size_t>(position - 1)] - '0';
  if (d == 1) return "DECLAR.";
  if (d == 2) return "CONYUG.";
  return "HIJO " + std::to_string(d - 2);
}

// One block of a plan split: the persons, then per category the
// contributions, the reduced parts and the excess left for later years
// (1 + 3 lines per category).
void PlanBlock(Viewer& v, PlanKind kind) {
  Session& s = v.s;
  const std::vector<PlanCategory> cats = PlanCategories(s, kind);
  Ln(v, {{48, PersonLabel(v, s.M_NN1)}, {70, PersonLabel(v, s.M_NN2)}});
  for (const PlanCategory& c : cats) {
    const Money c1 = s.M_NN1 ? c.Of(s.M_NN1) : Money();
    const Money c2 = s.M_NN2 ? c.Of(s.M_NN2) : Money();
    const Money r1 = s.A_PROV[static_cast<size_t>(c.first_entry)];
    const Money r2 = s.A_PROV[static_cast<size_t>(c.second_entry)];
    auto excess = [](int person, Money contribution, Money reduced) {
      return person != 0 && contribution > reduced ? contribution - reduced : Money();
    };
    Ln(v, {{44, c1}, {66, c2}});
    Ln(v, {{44, r1}, {66, r2}});
    Ln(v, {{44, excess(s.M_NN1, c1, r1)}, {66, excess(s.M_NN2, c2, r2)}});
  }
}

constexpr int kPlanLinesGeneral = 1 + 4 * 3;
constexpr int kPlanLinesTwo = 1 + 2 * 3;

// F_VIS_J, part 1: the general welfare plans and the spouse's plan.
void PlansPart1(Viewer& v) {
  Session& s = v.s;
  constexpr int kLines = kPlanLinesGeneral + 2;
  if (!v.Has(ap::kPlans) && v.Q(kPlanReduction).is_zero() && v.Q(kSpousePlanReduction).is_zero()) {
    Skip(v, kLines);
    return;
  }
  F_PLANGEN(s);
  PlanBlock(v, PlanKind::kGeneral);
  Ln(v, {{66, v.Q(kSpousePlanReduction)}});
  Ln(v, {{66, v.Q(kPlanReduction)}});
}

// F_VIS_J, part 2: plans of disabled persons, protected patrimony and
// professional sportspeople, each with its applied total.
void PlansPart2(Viewer& v) {
  Session& s = v.s;
  struct Block {
    PlanKind kind;
    bool (*split)(Session&);
    int slot;
    int lines;
  };
  const Block blocks[] = {{PlanKind::kDisabled, F_PLANMIN, kDisabledPlanReduction, kPlanLinesGeneral},
                          {PlanKind::kPatrimony, F_PATRMIN, kProtectedPatrimony, kPlanLinesTwo},
                          {PlanKind::kSports, F_PLANDEP, kPlanMReduction, kPlanLinesTwo}};
  for (const Block& b : blocks) {
    b.split(s);
    if (s.M_NN1 == 0 && v.Q(b.slot).is_zero()) {
      Skip(v, b.lines + 1);
      continue;
    }
    PlanBlock(v, b.kind);
    Ln(v, {{66, v.Q(b.slot)}});
  }
}

Money DedBase(const Session& s, int slot) {
  return s.A_OD_BASE[static_cast<size_t>(slot)].value_or(Money());
}

}  // namespace

// ---- "12" Integration and offset of income --------------------------------------

void VISURO11(Viewer& v) {
  Template(v, "11");
  Ln(v);
  Ln(v, {{66, v.Q(kCapitalC1Net) + v.Q(kSavingsCapitalD6V6) + v.Q(kSavingsCapitalD6V7)}});
  Ln(v, {{66, v.Q(kGeneralGains)}});
  Ln(v, {{50, v.Q(kPendingAgainstGains)}});
  Ln(v, {{66, v.Q(kGeneralIncome)}});
  Ln(v, {{50, v.Q(kGeneralLossOffset)}});
  Ln(v, {{50, v.Q(kPendingAgainstIncome)}});
  Ln(v, {{66, v.Q(kGeneralTaxableBase)}});
  Ln(v, {{66, v.Q(kSavingsGainsBalance)}});
  Ln(v, {{50, v.Q(kCapitalNegativeOffset)}});
  for (int slot : {kPendingF4V11, kApplied185Gains, kApplied146Gains, kApplied221Gains,
                   kApplied239Gains, kApplied186Gains, kApplied152Gains, kApplied222Gains,
                   kApplied240Gains}) {
    Ln(v, {{50, v.Q(slot)}});
  }
  for (int slot : {kGainsNegativeOffset, kPendingF4V17, kApplied186Capital, kApplied152Capital,
                   kApplied222Capital, kApplied240Capital, kApplied185Capital, kApplied146Capital,
                   kApplied221Capital, kApplied239Capital}) {
    Ln(v, {{50, v.Q(slot)}});
  }
  Ln(v, {{66, v.Q(kSavingsTaxableBase)}});
  Ln(v);
  Ln(v, {{66, v.Q(kPendingNegative)}});
  Ln(v, {{66, v.Q(kPendingF4V11) + v.Q(kPendingF4V15) + v.Q(kPendingF4V12) + v.Q(kPendingF4V13) +
                  v.Q(kPendingF4V14)}});
  Ln(v, {{66, v.Q(kPendingF4V17) + v.Q(kPendingF4V21) + v.Q(kPendingF4V18) + v.Q(kPendingF4V19) +
                  v.Q(kPendingF4V20)}});
  Ln(v, {{66, v.Q(kJointReductionAmount)}});
  PlansPart1(v);
  Cut(v);
}

// ---- "13" Reductions and liquid bases ---------------------------------------------

void VISURO12(Viewer& v) {
  Template(v, "12");
  PlansPart2(v);
  Ln(v, {{66, v.Q(kGeneralTaxableBase)}});
  for (int slot : {kJointReductionGeneral, kPlanReduction, kSpousePlanReduction,
                   kDisabledPlanReduction, kProtectedPatrimony, kPensionsGeneral,
                   kPlanMReduction}) {
    Ln(v, {{50, v.Q(slot)}});
  }
  Ln(v, {{66, v.Q(kGeneralLiquidBase)}});
  Ln(v, {{50, v.Q(kPendingGeneralLosses)}});
  Ln(v, {{66, v.Q(kGeneralLiquidBase) - v.Q(kPendingGeneralLosses)}});
  Ln(v, {{66, v.Q(kSavingsTaxableBase)}});
  Ln(v, {{50, v.Q(kJointReductionSavings)}});
  Ln(v, {{50, v.Q(kPensionsSavings)}});
  Ln(v, {{66, v.Q(kSavingsLiquidBase)}});
  Cut(v);
}

// ---- "14" Personal and family minimum ---------------------------------------------

void VISURO13(Viewer& v) {
  Template(v, "13");
  Ln(v);
  Ln(v, {{50, v.Q(kStatePersonalMinimum)}, {66, v.Q(kRegionalPersonalMinimum)}});
  Ln(v, {{50, v.Q(kStateDescendantsMinimum)}, {66, v.Q(kRegionalDescendantsMinimum)}});
  Ln(v, {{50, v.Q(kStateAscendantsMinimum)}, {66, v.Q(kRegionalAscendantsMinimum)}});
  Ln(v, {{50, v.Q(kStateDisabilityMinimum)}, {66, v.Q(kRegionalDisabilityMinimum)}});
  Ln(v, {{50, v.Q(kStatePersonalMinimum) + v.Q(kStateDescendantsMinimum) +
                  v.Q(kStateAscendantsMinimum) + v.Q(kStateDisabilityMinimum)},
         {66, v.Q(kRegionalPersonalMinimum) + v.Q(kRegionalDescendantsMinimum) +
                  v.Q(kRegionalAscendantsMinimum) + v.Q(kRegionalDisabilityMinimum)}});
  Ln(v, {{50, v.Q(kStateMinimumGeneral)}, {66, v.Q(kRegionalMinimumGeneral)}});
  Ln(v, {{50, v.Q(kStateMinimumSavings)}, {66, v.Q(kRegionalMinimumSavings)}});
  Ln(v, {{66, v.Q(kExemptWithProgression)}});
  Ln(v, {{66, v.Q(kAnnuitiesToChildren)}});
  Cut(v);
}

// ---- "15" Gross taxes, deductions and net taxes ---------------------------------

void VISURO14(Viewer& v) {
  Session& s = v.s;
  Template(v, "14");
  // A deduction shared half state, half regional.
  auto split = [](Money m) {
    return std::vector<At>{{50, calc::StateHalf(m)}, {66, calc::RegionalHalf(m)}};
  };
  const IncomeFigures& f = s.figures;
  // A savings rate is shown when there is a savings tax.
  auto savings_rate = [](Money tax, Money rate) -> std::string {
    return tax > Money() ? RateText(rate, 11) : "";
  };
  Ln(v);
  Ln(v, {{50, v.Q(kStateTaxAnnuities) + v.Q(kStateTaxRest)},
         {66, v.Q(kRegionalTaxAnnuities) + v.Q(kRegionalTaxRest)}});
  Ln(v, {{50, v.Q(kStateTaxOnMinimum)}, {66, v.Q(kRegionalTaxOnMinimum)}});
  Ln(v, {{50, f.state_gross_general}, {66, f.regional_gross_general}});
  Ln(v, {{50, RateText(s.MTIPMEDA, 11)}, {66, RateText(s.MTIPMEDB, 11)}});
  Ln(v, {{50, v.Q(kStateSavingsTax)}, {66, v.Q(kRegionalSavingsTax)}});
  Ln(v, {{50, v.Q(kStateSavingsTaxOnMinimum)}, {66, v.Q(kRegionalSavingsTaxOnMinimum)}});
  Ln(v, {{50, f.state_gross_savings}, {66, f.regional_gross_savings}});
  Ln(v, {{50, savings_rate(f.state_gross_savings, f.state_savings_rate)},
         {66, savings_rate(f.regional_gross_savings, f.regional_savings_rate)}});
  Ln(v, {{50, f.state_gross}, {66, f.regional_gross}});
  Ln(v);
  Ln(v, split(v.Q(kDeductionOd2) + v.Q(kDeductionOd3) + v.Q(kDeductionOd4) + v.Q(kDeductionOd1)));
  Ln(v, {{50, v.Q(kDeductionOd5)}});
  Ln(v, split(v.Q(kDeductionOd9)));
  Ln(v, split(v.Q(kDonationOd12) + v.Q(kDonationOd13) + v.Q(kDonationOd10) + v.Q(kDonationOd11)));
  Ln(v, split(v.Q(kCarriedBusinessApplied) + v.Q(kCarriedOtherApplied) + v.Q(kDeductionM4V50)));
  Ln(v, split(v.Q(kDeductionDc13)));
  Ln(v, split(v.Q(kDeductionDc14)));
  Ln(v, split(v.Q(kDeductionDc6)));
  Ln(v, split(v.Q(kRentalDeduction)));
  Ln(v, split(v.Q(kDeductionDc16)));
  Ln(v, {{66, v.Q(kUnused89) + v.Q(kRegionalDeductions)}});
  Ln(v, {{50, v.Q(kStateNetTax)}, {66, v.Q(kRegionalNetTax)}});
  Ln(v, {{50, v.Q(kAddedDc20) + v.Q(kAddedDc21)}});
  Ln(v, {{66, v.Q(kAddedDc22) + v.Q(kAddedDc23)}});
  Ln(v, split(v.Q(kAddedDc7)));
  Ln(v, split(v.Q(kAddedDc8)));
  Ln(v, {{66, v.Q(kDoubleTaxation)}});
  Ln(v, {{66, v.Q(kDeductionDc24)}});
  Ln(v, {{66, v.Q(kImputedE4V2)}});
  Ln(v, {{66, v.Q(kCapitalC1V25)}});
  Ln(v, {{66, v.Q(kResultingTax)}});
  Cut(v);
}

// ---- "16" Result of the return --------------------------------------------------------

void VISURO15(Viewer& v) {
  Session& s = v.s;
  Template(v, "15");
  v.repeat_after_break = true;
  Ln(v);
  Ln(v, {{66, v.Q(kResultingTax)}});
  for (int slot : {kWithheldWork, kWithheldCapital, kWithheldRealEstate, kWithheldBusiness1,
                   kWithheldD6, kWithheldE2, kImputedE4V3, kWithheldGains, kWithheldBusiness2,
                   kWithheldDc30, kWithheldDc19}) {
    Ln(v, {{50, v.Q(slot)}});
  }
  Ln(v, {{66, v.Q(kWithheldTotal)}});
  Ln(v, {{66, v.Q(kTaxLessWithheld)}});
  for (int slot : {kMaternityV1, kMaternityV2, kMaternityV4, kFamilyKind4V1, kFamilyKind4V2,
                   kFamilyKind5V1, kFamilyKind5V2, kFamilyKind23V1, kFamilyKind23V2,
                   kFamilyKind6V1, kFamilyKind6V2, kFamilyKind4V3, kFamilyKind5V3,
                   kFamilyKind7V1, kFamilyKind7V2}) {
    Ln(v, {{50, v.Q(slot)}});
  }
  Ln(v, {{66, v.Q(kResult)}});
  Ln(v, {{66, v.Q(kPreviousSelfAssessment)}});
  Ln(v, {{66, v.Q(kResult) - v.Q(kPreviousSelfAssessment)}});

  // The regional part of the tax against the advance payments made on
  // its account: only for residents outside Ceuta and Melilla.
  std::string ceuta;
  table::Table* t = s.areas->At(store::kAreaLista);
  if (t && t->GoTo(v.record ? v.record : s.MREGISLIS).ok() && !t->GetString("DECLACEU", &ceuta).ok()) ceuta = {};
  if (ceuta != "+" && s.MCOMUNIDAD < 18) {
    Ln(v);
    Ln(v, {{66, s.figures.regional_net_total}});
    Ln(v, {{49, s.figures.regional_share_deductions}});
    Ln(v, {{66, s.figures.regional_share}});
  } else {
    Skip(v, 4);
  }
  Cut(v);
}

// ---- "18" State deductions ------------------------------------------------------------

void VISURO17(Viewer& v) {
  Session& s = v.s;
  Template(v, "16");
  constexpr Rate k15 = {15, 100};
  auto row = [&](Money base, Money deduction) {
    return std::vector<At>{{34, base}, {50, HalfOf(deduction)}, {66, deduction - HalfOf(deduction)}};
  };
  Ln(v);
  Ln(v, row(F_BAS_DE(DedBase(s, 2), v.Q(kDeductionOd2), k15), v.Q(kDeductionOd2)));
  Ln(v, row(F_BAS_DE(DedBase(s, 3), v.Q(kDeductionOd3), k15), v.Q(kDeductionOd3)));
  Ln(v, row(F_BAS_DE(DedBase(s, 4), v.Q(kDeductionOd4), k15), v.Q(kDeductionOd4)));
  Ln(v, row(DedBase(s, 1), v.Q(kDeductionOd1)));
  Ln(v, {{34, DedBase(s, 5)}, {50, v.Q(kDeductionOd5)}});
  Ln(v, {{34, DedBase(s, 8)}, {50, v.Q(kDeductionOd8)}});
  Ln(v, row(DedBase(s, 6), v.Q(kRentalDeduction)));
  // The items, up to six (the sixth sums the rest).
  Ln(v);
  F_VISULIN(v, s.MMENUVIS, "OD", 6, "OD");
  for (int k = 1; k <= 6; ++k) {
    const auto& e = v.sheet.A_ELEM[static_cast<size_t>(k)];
    const bool used = v.sheet.A_REGIM[static_cast<size_t>(k)] != "  ";
    Ln(v, {{3, used ? Piece(v.sheet.A_TEXTO[static_cast<size_t>(k)], 1, 28) : ""},
           {34, e[2]},
           {50, e[3]},
           {66, e[4]}});
  }
  Cut(v);
}

// ---- "19" Donations and other deductions -----------------------------------------

void VISURO18(Viewer& v) {
  Session& s = v.s;
  Template(v, "17");
  F_VISULIN(v, s.MMENUVIS, "OD", 1, "OD");
  const auto& e = v.sheet.A_ELEM[3];
  auto row = [](Money base, Money deduction) {
    return std::vector<At>{{34, base}, {50, HalfOf(deduction)}, {66, deduction - HalfOf(deduction)}};
  };
  Ln(v);
  Ln(v, row(e[12], v.Q(kDonationOd12)));
  Ln(v, row(e[13], v.Q(kDonationOd13)));
  Ln(v, row(F_BAS_DE(e[10], v.Q(kDonationOd10), Rate{10, 100}), v.Q(kDonationOd10)));
  Ln(v, row(F_BAS_DE(e[11], v.Q(kDonationOd11), Rate{20, 100}), v.Q(kDonationOd11)));
  Ln(v, row(F_BAS_DE(e[9], v.Q(kDeductionOd9), Rate{15, 100}), v.Q(kDeductionOd9)));
  Ln(v, {{50, v.Q(kDeductionOd8)}});
  Ln(v, {{50, v.Q(kDeductionDc6)}});
  Ln(v, row(Money(), v.Q(kDeductionDc13)));
  Cut(v);
}

// ---- "20" Deductions carried forward ----------------------------------------------

namespace {

// Which item value a carried-forward slot holds.
std::string CarriedLabel(int slot) {
  if (slot <= 77) return "M4 casilla " + std::to_string(slot + 2);
  if (slot == 78) return "M4 casilla 1";
  if (slot == 79) return "M4 casilla 2";
  if (slot <= 84) return "M4 casilla " + std::to_string(slot);
  static constexpr int kM5[] = {1, 2, 4, 3, 5, 6, 7, 8};
  return "M5 casilla " + std::to_string(kM5[slot - 85]);
}

}  // namespace

void VISURO19(Viewer& v) {
  Session& s = v.s;
  Template(v, "18");
  Ln(v);
  Ln(v);
  Money balance, applied;
  for (int slot = 1; slot <= 92; ++slot) {
    const Money sdo = s.A_DED_SDO[static_cast<size_t>(slot)].value_or(Money());
    const Money apl = s.A_DED_APL[static_cast<size_t>(slot)].value_or(Money());
    if (sdo.is_zero() && apl.is_zero()) continue;
    balance += sdo;
    applied += apl;
    FreeLine(v, {{3, CarriedLabel(slot)}, {34, sdo}, {50, apl}, {66, sdo - apl}});
  }
  Ln(v, {{34, balance}, {50, applied}, {66, balance - applied}});
  Ln(v, {{66, v.Q(kCarriedBusinessApplied)}});
  Ln(v, {{66, v.Q(kCarriedOtherApplied)}});
  Ln(v, {{66, v.Q(kDeductionM4V50)}});
  Cut(v);
}

// ---- "21" Regional deductions ------------------------------------------------------

namespace {

struct RegionBlock {
  int region;
  int skipped;  // lines of the regions before it
  int lines;    // its title line and one line per value
};

constexpr RegionBlock kRegions[] = {
    {1, 0, 16},    {2, 16, 18},   {3, 34, 16},   {4, 50, 12},   {5, 62, 17},
    {6, 79, 11},   {7, 90, 14},   {8, 104, 21},  {9, 125, 12},  {10, 137, 13},
    {11, 150, 14}, {12, 164, 14}, {13, 178, 10}, {16, 188, 8},  {17, 196, 28},
};

}  // namespace

void VISURO20(Viewer& v) {
  Session& s = v.s;
  Template(v, "19");
  if (!v.Has(ap::kRegionalDa) && v.Q(kUnused89).is_zero() && v.Q(kRegionalDeductions).is_zero()) {
    Cut(v);
    return;
  }
  F_VISULIN(v, s.MMENUVIS, "DA", 1, "DA");
  const auto& e = v.sheet.A_ELEM[3];
  Ln(v);
  const RegionBlock* block = nullptr;
  for (const RegionBlock& b : kRegions) {
    if (b.region == s.MCOMUNIDAD) block = &b;
  }
  if (!block) {
    Cut(v);
    return;
  }
  Skip(v, block->skipped);
  Ln(v);
  const int values = block->lines - 1;
  // Regions 5 and 6 end their list with the next value at column 50.
  const int last = block->region == 5 ? 16 : block->region == 6 ? 9 : values;
  for (int n = 1; n <= last; ++n) {
    if (n == 17) Cut(v);
    Ln(v, {{67, e[static_cast<size_t>(n)]}});
  }
  if (last < values) {
    Ln(v, {{50, e[static_cast<size_t>(last + 1)]}});
  } else if (block->region == 5) {
    FreeLine(v, {{50, e[static_cast<size_t>(last + 1)]}});
  }
  FreeLine(v, {{56, "SUMA [519]"}, {67, v.Q(kRegionalDeductions)}});
  Cut(v);
}

// ---- "L " Summary liquidation -----------------------------------------------------------

void VISUROL1(Viewer& v) {
  Template(v, "l1");
  Ln(v);
  Ln(v);
  for (int slot : {kWorkMoney, kWorkInKind, kWorkEmployerPlans, kWorkV18, kWorkV17}) {
    Ln(v, {{34, v.Q(slot)}});
  }
  Ln(v, {{50, v.Q(kWorkIrregularReduction)}});
  Ln(v, {{50, v.Q(kWorkExpenses)}});
  Ln(v, {{50, v.Q(kOtherWorkExpenses) + v.Q(kWorkReduction) + v.Q(kMobilityIncrement) +
                  v.Q(kUnused157) + v.Q(kDisabledWorkerIncrement)}});
  Ln(v, {{66, v.Q(kWorkNet)}});
  Ln(v, {{34, v.Q(kCapitalC1Gross)}});
  Ln(v, {{50, v.Q(kCapitalC1Gross) - v.Q(kCapitalC1Net)}});
  Ln(v, {{66, v.Q(kCapitalC1Net)}});
  Ln(v, {{34, v.Q(kCapitalC2Gross)}});
  Ln(v, {{50, v.Q(kCapitalC2Gross) - v.Q(kCapitalC2Net)}});
  Ln(v, {{66, v.Q(kCapitalC2Net)}});
  Cut(v);

  Ln(v, {{66, v.Q(kRealEstateNet)}});
  Ln(v, {{34, v.Q(kRealEstateV9)}});
  Ln(v, {{50, v.Q(kRealEstateV9) - v.Q(kRealEstateV19)}});
  Ln(v, {{66, v.Q(kRealEstateV19)}});
  Ln(v, {{66, v.Q(kBusinessD12Net)}});
  Ln(v, {{66, v.Q(kBusinessD4Net)}});
  Ln(v, {{34, v.Q(kBusinessD5Revenue)}, {66, v.Q(kBusinessD5Net)}});
  for (int slot : {kAttributedD6V5, kSavingsCapitalD6V6, kAttributedD6V11, kAttributedD6V15,
                   kImputedE2, kImputedE3, kImputedE4V1, kImputedE5}) {
    Ln(v, {{66, v.Q(slot)}});
  }
  Cut(v);

  Ln(v);
  Money sum;
  for (int slot : {kJointReductionAmount, kPlanReduction, kSpousePlanReduction,
                   kDisabledPlanReduction, kProtectedPatrimony, kCompensatoryPensions,
                   kPlanMReduction}) {
    Ln(v, {{34, v.Q(slot)}});
    sum += v.Q(slot);
  }
  Ln(v, {{50, sum}});
  Cut(v);

  Ln(v);
  Ln(v, {{66, v.Q(kGeneralGains) > Money() ? v.Q(kGeneralGains) : Money()}});
  Ln(v, {{50, v.Q(kPendingAgainstGains)}});
  Ln(v, {{66, v.Q(kGeneralIncome)}});
  Ln(v, {{50, v.Q(kGeneralLossOffset) + v.Q(kPendingAgainstIncome)}});
  Ln(v, {{66, v.Q(kGeneralTaxableBase)}});
  Ln(v, {{50, v.Q(kJointReductionGeneral) + v.Q(kPlanReduction) + v.Q(kSpousePlanReduction) +
                  v.Q(kDisabledPlanReduction) + v.Q(kProtectedPatrimony) +
                  v.Q(kPensionsGeneral) + v.Q(kPlanMReduction)}});
  Ln(v, {{66, v.Q(kGeneralLiquidBase)}});
  Ln(v, {{50, v.Q(kPendingGeneralLosses)}});
  Ln(v, {{66, v.Q(kGeneralLiquidBase) - v.Q(kPendingGeneralLosses)}});
  Ln(v);
  Ln(v, {{66, v.Q(kSavingsGainsBalance)}});
  Ln(v, {{50, v.Q(kCapitalNegativeOffset) + v.Q(kPendingF4V11) + v.Q(kApplied185Gains) +
                  v.Q(kApplied186Gains)}});
  const Money capital = v.Q(kCapitalC1Net) + v.Q(kSavingsCapitalD6V6) + v.Q(kSavingsCapitalD6V7);
  Ln(v, {{66, capital > Money() ? capital : Money()}});
  Ln(v, {{50, v.Q(kGainsNegativeOffset) + v.Q(kPendingF4V17) + v.Q(kApplied186Capital) +
                  v.Q(kApplied185Capital)}});
  Ln(v, {{66, v.Q(kSavingsTaxableBase)}});
  Ln(v, {{50, v.Q(kJointReductionSavings) + v.Q(kPensionsSavings)}});
  Ln(v, {{66, v.Q(kSavingsLiquidBase)}});
  Cut(v);
}

void VISUROL2(Viewer& v) {
  Session& s = v.s;
  Template(v, "l2");
  const bool exempt = v.Q(kExemptWithProgression) > Money();
  // A scale group of three lines; replaced by three skipped lines when
  // there is exempt income with progression.
  auto group = [&](std::vector<std::vector<At>> lines) {
    if (exempt) {
      Skip(v, 3);
      return;
    }
    for (auto& l : lines) Ln(v, std::move(l));
  };
  Ln(v);
  Ln(v, {{50, v.Q(kStateMinimumGeneral)}, {67, v.Q(kRegionalMinimumGeneral)}});
  Ln(v, {{50, v.Q(kStateMinimumSavings)}, {67, v.Q(kRegionalMinimumSavings)}});
  Ln(v);
  Ln(v, {{50, v.Q(kExemptWithProgression)}});
  Ln(v);
  Ln(v, {{50, v.Q(kAnnuitiesToChildren)}});
  Ln(v, {{50, v.Q(kGeneralLiquidBaseTaxed) + v.Q(kExemptWithProgression)}});
  Ln(v);
  group({{{30, v.Q(kAnnuitiesToChildren)}},
         {{50, v.Q(kStateTaxAtLimitAnnuities)}},
         {{44, RateText(v.Q(kStateRateAnnuities), 5)},
          {50, v.Q(kStateTaxAnnuities) - v.Q(kStateTaxAtLimitAnnuities)}}});
  Ln(v, {{66, v.Q(kStateTaxAnnuities)}});
  Ln(v);
  group({{{30, v.Q(kAnnuitiesToChildren)}},
         {{50, v.Q(kRegionalTaxAtLimitAnnuities)}},
         {{44, RateText(v.Q(kRegionalRateAnnuities), 5)},
          {50, v.Q(kRegionalTaxAnnuities) - v.Q(kRegionalTaxAtLimitAnnuities)}}});
  Ln(v, {{66, v.Q(kRegionalTaxAnnuities)}});
  Cut(v);

  Ln(v);
  group({{{30, v.Q(kGeneralLiquidBaseTaxed)}},
         {{30, v.Q(kStateLowerLimit)}, {50, v.Q(kStateTaxAtLimitRest)}},
         {{30, v.Q(kGeneralLiquidBaseTaxed) - v.Q(kStateLowerLimit)},
          {44, RateText(v.Q(kStateRateRest), 5)},
          {50, v.Q(kStateTaxRest) - v.Q(kStateTaxAtLimitRest)}}});
  Ln(v, {{66, v.Q(kStateTaxRest)}});
  Ln(v);
  group({{{30, v.Q(kGeneralLiquidBaseTaxed)}},
         {{30, v.Q(kRegionalLowerLimit)}, {50, v.Q(kRegionalTaxAtLimitRest)}},
         {{30, v.Q(kGeneralLiquidBaseTaxed) - v.Q(kRegionalLowerLimit)},
          {44, RateText(v.Q(kRegionalRateRest), 5)},
          {50, v.Q(kRegionalTaxRest) - v.Q(kRegionalTaxAtLimitRest)}}});
  Ln(v, {{66, v.Q(kRegionalTaxRest)}});
  Ln(v, {{66, v.Q(kStateTaxOnMinimum)}});
  Ln(v, {{66, v.Q(kRegionalTaxOnMinimum)}});
  const IncomeFigures& f = v.s.figures;
  Ln(v, {{66, f.state_gross_general}});
  Ln(v, {{66, f.regional_gross_general}});
  Ln(v, {{66, f.state_gross_general + f.regional_gross_general}});
  Ln(v, {{44, RateText(s.MTIPMEDA, 6)}});
  Ln(v, {{44, RateText(s.MTIPMEDB, 6)}});
  Cut(v);

  Ln(v);
  Ln(v);
  Ln(v, {{18, "  ,  "},
         {32, v.Q(kSavingsLiquidBase) - v.Q(kStateMinimumSavings)},
         {66, f.state_gross_savings}});
  Ln(v, {{32, v.Q(kSavingsLiquidBase) - v.Q(kRegionalMinimumSavings)},
         {66, f.regional_gross_savings}});
  Ln(v);
  Ln(v, {{66, f.state_gross}});
  Ln(v, {{66, f.regional_gross}});
  Ln(v, {{66, v.Q(kGrossTax)}});
  Ln(v);
  Cut(v);

  Ln(v);
  Ln(v, {{66, v.Q(kDeductionOd2) + v.Q(kDeductionOd3) + v.Q(kDeductionOd4) + v.Q(kDeductionOd5) +
                  v.Q(kDeductionOd1)}});
  Ln(v, {{66, v.Q(kDeductionOd9)}});
  Ln(v, {{66, v.Q(kDonationOd12) + v.Q(kDonationOd13) + v.Q(kDonationOd10) + v.Q(kDonationOd11)}});
  Ln(v, {{66, v.Q(kCarriedBusinessApplied) + v.Q(kCarriedOtherApplied) + v.Q(kDeductionM4V50)}});
  for (int slot : {kDeductionDc13, kDeductionDc14, kDeductionDc6, kRentalDeduction}) {
    Ln(v, {{66, v.Q(slot)}});
  }
  Ln(v, {{47, v.Q(kUnused65)}});
  Ln(v, {{47, v.Q(kDeductionOd8)}});
  Ln(v, {{66, v.Q(kSharedDeductions)}});
  Ln(v);
  Ln(v, {{66, v.Q(kRegionalDeductions)}});
  Ln(v);
  Ln(v, {{66, v.Q(kStateNetTax)}});
  Ln(v, {{66, v.Q(kRegionalNetTax)}});
  Ln(v, {{66, v.Q(kNetTax)}});
  Cut(v);
}

void VISUROL3(Viewer& v) {
  Template(v, "l3");
  const IncomeFigures& f = v.s.figures;
  Ln(v);
  for (int slot : {kStateNetTax, kRegionalNetTax, kNetTax, kAddedDc20, kAddedDc21, kAddedDc7,
                   kAddedDc8, kAddedDc22, kAddedDc23}) {
    Ln(v, {{66, v.Q(slot)}});
  }
  Ln(v, {{66, f.state_net_total}});
  Ln(v, {{66, f.regional_net_total}});
  Ln(v, {{66, f.net_total}});
  Cut(v);

  for (int slot : {kDoubleTaxation, kDeductionDc24, kImputedE4V2, kCapitalC1V25}) {
    Ln(v, {{50, v.Q(slot)}});
  }
  Ln(v, {{66, v.Q(kResultingTax)}});
  Cut(v);

  Ln(v);
  for (int slot : {kWithheldWork, kWithheldCapital, kWithheldRealEstate, kWithheldBusiness1,
                   kWithheldBusiness2, kWithheldD6, kWithheldE2, kImputedE4V3, kWithheldGains,
                   kWithheldDc30, kWithheldDc19, kWithheldTotal}) {
    Ln(v, {{66, v.Q(slot)}});
  }
  Cut(v);

  Ln(v, {{66, v.Q(kTaxLessWithheld)}});
  Ln(v, {{61, v.Q(kMaternityV1)}});
  Ln(v, {{66, v.Q(kMaternityV2)}});
  Ln(v, {{61, v.Q(kMaternityV4)}});
  Ln(v, {{61, v.Q(kFamilyKind4V1)}});
  Ln(v, {{66, v.Q(kFamilyKind4V2)}});
  Ln(v, {{66, v.Q(kFamilyKind4V3)}});
  Ln(v, {{61, v.Q(kFamilyKind5V1)}});
  Ln(v, {{66, v.Q(kFamilyKind5V2)}});
  Ln(v, {{66, v.Q(kFamilyKind5V3)}});
  Ln(v, {{61, v.Q(kFamilyKind7V1)}});
  Ln(v, {{61, v.Q(kFamilyKind7V2)}});
  Ln(v, {{61, v.Q(kFamilyKind23V1)}});
  Ln(v, {{66, v.Q(kFamilyKind23V2)}});
  Ln(v, {{61, v.Q(kFamilyKind6V1)}});
  Ln(v, {{66, v.Q(kFamilyKind6V2)}});
  Ln(v, {{66, v.Q(kResult)}});
  const Money previous = v.Q(kPreviousSelfAssessment);
  Ln(v, {{50, previous > Money() ? previous : Money()}});
  Ln(v, {{66, previous < Money() ? -previous : Money()}});
  Ln(v, {{66, v.Q(kResult) - previous}});
  Cut(v);
}

}  // namespace declarix::view
