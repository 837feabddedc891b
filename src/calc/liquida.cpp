#include "calc/liquida.h"

#include <algorithm>
#include <vector>

#include "calc/cuota.h"
#include "calc/figures.h"
#include "calc/scales_2018.h"
#include "calc/slots.h"

namespace declarix::calc {

using namespace y2018;

const TaperedRule kRentalRule{kRentalFullUpTo, kRentalNoneFrom, kRentalBaseMax,
                              kRentalTaper,    kRentalRate,     kRentalMaxDeduction};
const TaperedRule kOd8Rule{kOd8FullUpTo, kOd8NoneFrom, kOd8BaseMax,
                           kOd8Taper,    kOd8Rate,     kOd8MaxDeduction};

namespace {

const Money kZero;

Money NotBelowZero(Money m) { return std::max(m, kZero); }

template <size_t N>
Money Val(const Slots<std::optional<Money>, N>& a, int i) {
  return a[i].value_or(Money());
}

// amount > rate x base, exactly (no rounding of the product).
bool ExceedsShare(Money amount, Money base, Rate rate) {
  return static_cast<__int128>(amount.cents()) * rate.den >
         static_cast<__int128>(base.cents()) * rate.num;
}

// ROUND(a x b / c / 2, 2), one rounding. REQUIRES: c != 0.
Money MulDivHalf(Money a, Money b, Money c) {
  return Money::FromCents(DivRoundHalfAway(static_cast<__int128>(a.cents()) * b.cents(),
                                           static_cast<__int128>(c.cents()) * 2));
}

// Deduction on a donation base: the first 150 at the first rate, the rest at
// `rate`.
Money TieredDonation(Money base, Rate first_rate, Rate rate) {
  if (base <= kDonationFirstPart) return ApplyRate(NotBelowZero(base), first_rate);
  return ApplyRate(kDonationFirstPart, first_rate) + ApplyRate(base - kDonationFirstPart, rate);
}

// Takes `base` against `limit` at `rate`: the whole base when it is below the
// limit (which then falls by it), else the limit (which then is spent).
Money AgainstLimit(Money base, Rate rate, Money* limit) {
  if (base < *limit) {
    *limit -= base;
    return ApplyRate(base, rate);
  }
  const Money amount = ApplyRate(*limit, rate);
  *limit = kZero;
  return amount;
}

// ROUND(ROUND(part x net / gross, 2) [not below 0] x 100 / base, 2): an
// average rate in percent over `base` of the part of the gross tax that is
// still due after the deductions.
Money AverageRateOf(Money part, Money net, Money gross, Money base) {
  const Money share = NotBelowZero(MulDiv(part, net, gross));
  return MulDiv(share, Money::Units(100), base);
}

}  // namespace

ReductionList ReductionsFromVector(const Session& s) {
  using namespace liq;
  const auto& L = s.A_LIQUI;
  return {L[kJointReductionAmount], L[kPlanReduction],
          L[kSpousePlanReduction],  L[kDisabledPlanReduction],
          L[kProtectedPatrimony],   L[kCompensatoryPensions],
          L[kPlanMReduction],       kZero};
}

ReductionList ReductionsFromStored(const Session& s, Money redulim, Money reduliq) {
  using namespace liq;
  const auto& L = s.A_LIQUI;
  return {L[kJointReductionAmount], redulim, kZero, kZero, kZero,
          L[kCompensatoryPensions], reduliq, kZero};
}

AppliedReductions ApplyBaseReductions(Money general_base, Money savings_base,
                                      const ReductionList& amounts) {
  AppliedReductions r{};
  ReductionList left = amounts;
  Money room = NotBelowZero(general_base);
  for (size_t i = 0; i < amounts.size(); ++i) {
    const Money applied = NotBelowZero(std::min(left[i], room));
    r.general[i] = applied;
    room -= applied;
    left[i] -= applied;
  }
  room = NotBelowZero(savings_base);
  r.joint_savings = NotBelowZero(std::min(left[0], room));
  room -= r.joint_savings;
  r.pensions_savings = NotBelowZero(std::min(left[5], room));
  return r;
}

AppliedMinimum SplitMinimum(Money minimum, Money general_room, Money savings_base) {
  AppliedMinimum m;
  m.general = general_room > kZero ? std::min(minimum, general_room) : kZero;
  m.savings = savings_base > kZero ? std::min(minimum - m.general, savings_base) : kZero;
  return m;
}

Money TaperedDeduction(const TaperedRule& rule, Money total_base, Money deduction_base) {
  if (total_base >= rule.none_from) return kZero;
  Money amount;
  if (total_base > rule.full_up_to) {
    // The limit is kept exact (cents x taper.den) for the amount, and rounded
    // to the cent for the comparison with the base.
    const __int128 limit_num =
        static_cast<__int128>(rule.base_max.cents()) * rule.taper.den -
        static_cast<__int128>((total_base - rule.full_up_to).cents()) * rule.taper.num;
    const Money limit = Money::FromCents(DivRoundHalfAway(limit_num, rule.taper.den));
    if (deduction_base > limit) {
      amount = Money::FromCents(DivRoundHalfAway(
          limit_num * rule.rate.num, static_cast<__int128>(rule.taper.den) * rule.rate.den));
    } else {
      amount = ApplyRate(deduction_base, rule.rate);
    }
  } else {
    amount =
        deduction_base > rule.base_max ? rule.max_deduction : ApplyRate(deduction_base, rule.rate);
  }
  return NotBelowZero(amount);
}

DonationDeductions ComputeDonations(Money liquid_bases, const DonationBases& b) {
  DonationDeductions d;
  const Money ten = NotBelowZero(ApplyRate(liquid_bases, kDonationLimitGeneral));
  d.od9 = ApplyRate(std::min(b.od9, ten), kDonationOd9Rate);

  // Priority patronage (base 12), within 15 % of B; the base actually taken
  // is the smaller of the donations and the limit.
  Money limit = NotBelowZero(ApplyRate(liquid_bases, kDonationLimitWide));
  const Rate rate12 = b.recurrent12 ? kDonationOd12Recurrent : kDonationOd12Rate;
  if (b.od12 > limit) {
    d.od12 = TieredDonation(limit, kDonationOd12FirstRate, rate12);
    limit = ten - limit;
  } else {
    d.od12 = TieredDonation(b.od12, kDonationOd12FirstRate, rate12);
    limit = ten - b.od12;
  }
  limit = NotBelowZero(limit);

  // Other donations (base 13), within what is left.
  const Rate rate13 = b.recurrent13 ? kDonationOd13Recurrent : kDonationOd13Rate;
  if (b.od13 > limit) {
    d.od13 = TieredDonation(limit, kDonationOd13FirstRate, rate13);
    limit = kZero;
  } else {
    d.od13 = TieredDonation(b.od13, kDonationOd13FirstRate, rate13);
    limit -= b.od13;
  }
  limit = NotBelowZero(limit);

  d.od11 = AgainstLimit(std::min(b.od11, kDonationOd11Cap), kDonationOd11Rate, &limit);
  d.od10 = AgainstLimit(b.od10, kDonationOd10Rate, &limit);
  return d;
}

ChainedDeductions ComputeChained(Money od1, Money od2, Money od3, Money od4) {
  ChainedDeductions c;
  Money limit = kOd1Limit;
  c.od1 = AgainstLimit(od1, kOd1Rate, &limit);
  limit = kOd234Limit;
  c.od2 = AgainstLimit(od2, kOd234Rate, &limit);
  c.od3 = AgainstLimit(od3, kOd234Rate, &limit);
  c.od4 = AgainstLimit(od4, kOd234Rate, &limit);
  return c;
}

void ApplyCarriedForward(const Balances& balances, Money tax_after, Money room, Balances* applied) {
  applied->fill(std::nullopt);
  const bool high = ExceedsShare(Val(balances, ded::kM4V84), tax_after, kCarriedTrigger);
  auto group = [&](const std::vector<int>& slots, Rate share) {
    const Money cap = ApplyRate(tax_after, share);
    Money total;
    for (int i : slots) {
      if (!balances[i]) continue;
      const Money balance = NotBelowZero(*balances[i]);
      const Money left = cap - total;
      const Money a = balance <= left ? balance : left;
      (*applied)[i] = a;
      total += a;
    }
  };
  std::vector<int> m4 = {1, 2};
  for (int i = 4; i <= ded::kM4V3Last; ++i) m4.push_back(i);
  group(m4, high ? kCarriedHigh : kCarriedLow);
  group({85, 86}, kCarriedM5);
  group({87, 89, 90, 91}, high ? kCarriedM5High : kCarriedM5);
  group({92}, kCarriedLast);
  for (int i : {3, 88}) {
    if (balances[i]) (*applied)[i] = NotBelowZero(*balances[i]);
  }

  // Then all of them within what is left of the tax, in this order.
  std::vector<int> order = {1, 85, 2, 86};
  for (int i = 4; i <= ded::kM4V3Last; ++i) order.push_back(i);
  for (int i : {87, 89, 90, 91, 92, 3, 88}) order.push_back(i);
  Money left = NotBelowZero(room);
  for (int i : order) {
    if (!(*applied)[i]) continue;
    const Money a = std::min(*(*applied)[i], left);
    (*applied)[i] = a;
    left -= a;
  }
}

void LiquidationStage(Session& s, const ReductionList& reductions) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  const auto& od = s.A_OD_BASE;
  const auto& dc = s.A_DC;

  // 1, 2. Base reductions and liquid bases.
  const AppliedReductions r =
      ApplyBaseReductions(L[kGeneralTaxableBase], L[kSavingsTaxableBase], reductions);
  L[kJointReductionGeneral] = r.general[0];
  L[kPlanReduction] = r.general[1];
  L[kSpousePlanReduction] = r.general[2];
  L[kDisabledPlanReduction] = r.general[3];
  L[kProtectedPatrimony] = r.general[4];
  L[kPensionsGeneral] = r.general[5];
  L[kPlanMReduction] = r.general[6];
  L[kJointReductionSavings] = r.joint_savings;
  L[kPensionsSavings] = r.pensions_savings;
  L[kGeneralLiquidBase] = L[kGeneralTaxableBase] - L[kJointReductionGeneral] - L[kPlanReduction] -
                          L[kSpousePlanReduction] - L[kDisabledPlanReduction] -
                          L[kProtectedPatrimony] - L[kPensionsGeneral] - L[kPlanMReduction];
  L[kSavingsLiquidBase] = L[kSavingsTaxableBase] - L[kJointReductionSavings] - L[kPensionsSavings];

  // 3. Pending general-base losses, within the general liquid base.
  L[kPendingGeneralLosses] = L[kGeneralLiquidBase] <= kZero
                                 ? kZero
                                 : std::min(L[kPendingGeneralLosses], L[kGeneralLiquidBase]);

  // 4. Minimums.
  const Money state_min = L[kStatePersonalMinimum] + L[kStateDescendantsMinimum] +
                          L[kStateAscendantsMinimum] + L[kStateDisabilityMinimum];
  const Money regional_min = L[kRegionalPersonalMinimum] + L[kRegionalDescendantsMinimum] +
                             L[kRegionalAscendantsMinimum] + L[kRegionalDisabilityMinimum];
  const Money room = L[kGeneralLiquidBase] - L[kPendingGeneralLosses];
  const AppliedMinimum sm = SplitMinimum(state_min, room, L[kSavingsLiquidBase]);
  const AppliedMinimum rm = SplitMinimum(regional_min, room, L[kSavingsLiquidBase]);
  L[kStateMinimumGeneral] = sm.general;
  L[kStateMinimumSavings] = sm.savings;
  L[kRegionalMinimumGeneral] = rm.general;
  L[kRegionalMinimumSavings] = rm.savings;

  // 5, 6. Tapered deductions on the total taxable base.
  const Money total_base = L[kGeneralTaxableBase] + L[kSavingsTaxableBase];
  L[kRentalDeduction] = TaperedDeduction(kRentalRule, total_base, Val(od, odbase::kOd6Rental));
  L[kDeductionOd8] = TaperedDeduction(kOd8Rule, total_base, Val(od, odbase::kOd8));

  // 7. Scales.
  L[kGeneralLiquidBaseTaxed] = NotBelowZero(L[kGeneralLiquidBase] - L[kPendingGeneralLosses]);
  L[kExemptWithProgression] = Val(dc, dc::kExemptWithProgression);
  F_CUOTAGEN(s);

  // 8. Regional deductions the region allows.
  Money regional;
  const int count = RegionalDeductionCount(s.MCOMUNIDAD);
  for (int i = 0; i < count && odbase::kRegionalFirst + i <= odbase::kRegionalLast; ++i) {
    regional += Val(od, odbase::kRegionalFirst + i);
  }
  L[kRegionalDeductions] = regional;

  // 9, 10. Donations.
  const Money b = L[kGeneralLiquidBase] + L[kSavingsLiquidBase];
  const DonationDeductions dn = ComputeDonations(
      b, DonationBases{Val(od, odbase::kOd9), Val(od, odbase::kOd10), Val(od, odbase::kOd11),
                       Val(od, odbase::kOd12), Val(od, odbase::kOd13),
                       Val(od, odbase::kRecurrent40) == Money::Units(40),
                       Val(od, odbase::kRecurrent35) == Money::Units(35)});
  L[kDeductionOd9] = dn.od9;
  L[kDonationOd12] = dn.od12;
  L[kDonationOd13] = dn.od13;
  L[kDonationOd11] = dn.od11;
  L[kDonationOd10] = dn.od10;

  // 11. Total gross tax.
  const IncomeFigures& f = s.figures;
  L[kGrossTax] = f.state_gross + f.regional_gross;

  // 12. A_DC[6] at the rate of slot 60 (still 0 here).
  L[kDeductionDc6] = kZero;
  if (b > kZero) {
    L[kDeductionDc6] = MulDivHalf(Val(dc, dc::kDc6), L[kDeductionOd5], b);
  }

  // 13, 14. Chained deductions; OD 5.
  const ChainedDeductions ch = ComputeChained(Val(od, odbase::kOd1), Val(od, odbase::kOd2),
                                              Val(od, odbase::kOd3), Val(od, odbase::kOd4));
  L[kDeductionOd1] = ch.od1;
  L[kDeductionOd2] = ch.od2;
  L[kDeductionOd3] = ch.od3;
  L[kDeductionOd4] = ch.od4;
  L[kDeductionOd5] =
      NotBelowZero(ApplyRate(std::min(Val(od, odbase::kOd5), kOd5BaseCap), kOd5Rate));
  L[kZero58] = kZero;

  // 15. Pages.
  if (L[kDeductionDc6] > kZero || L[kDeductionDc16] > kZero) s.A_PAGINA[19] = Money::Units(1);
  if (!L[kUnused89].is_zero() || !L[kRegionalDeductions].is_zero()) {
    if (s.MCLADEC == "O") s.A_PAGINA[21] = Money::Units(1);
    if (s.MCLADEC == "S") s.A_PAGINA[7] = Money::Units(1);
    if (s.MCLADEC == "A") s.A_PAGINA[3] = Money::Units(1);
  }

  // 16. Deductions at the total average rate (A_DC[13]) and from A_DC[14].
  L[kDeductionDc13] = kZero;
  L[kDeductionDc14] = kZero;
  if (s.MTIPMEDC > kZero && Val(dc, dc::kAtTotalAverageRate) > kZero &&
      Val(dc, dc::kDc15) > kZero && b > kZero) {
    const Money amount = ApplyRate(Val(dc, dc::kAtTotalAverageRate), PercentRate(s.MTIPMEDC));
    const Money cap =
        Money::FromCents(DivRoundHalfAway(static_cast<__int128>(Val(dc, dc::kDc15).cents()) *
                                              L[kGrossTax].cents() * kDc13CapShare.num,
                                          static_cast<__int128>(b.cents()) * kDc13CapShare.den));
    L[kDeductionDc13] = std::min(amount, cap);
  }
  if (b > kZero) {
    L[kDeductionDc14] = MulDivHalf(Val(dc, dc::kDc14), L[kGrossTax] - L[kDeductionDc13], b);
  }

  // 17. Deductions shared half and half; the tax left for the carried
  // balances (M) and for all of them (D).
  L[kSharedDeductions] = L[kDeductionOd2] + L[kDeductionOd3] + L[kDeductionOd4] + L[kDeductionOd1];
  const Money tax_after = NotBelowZero(L[kGrossTax] - L[kSharedDeductions]);
  L[kSharedDeductions] += L[kDonationOd12] + L[kDonationOd13] + L[kDonationOd10] +
                          L[kDonationOd11] + L[kDeductionDc6] + L[kDeductionDc13] +
                          L[kDeductionDc14];
  const Money left = L[kGrossTax] - L[kSharedDeductions];

  // 18, 19, 20. Carried-forward balances.
  ApplyCarriedForward(s.A_DED_SDO, tax_after, left, &s.A_DED_APL);
  L[kDeductionDc16] = Val(dc, dc::kDc16);
  Money business, other;
  for (int i = ded::kM4V3First; i <= ded::kM4V3Last; ++i) business += Val(s.A_DED_APL, i);
  for (int i = ded::kM5First; i <= ded::kM5Last; ++i) other += Val(s.A_DED_APL, i);
  L[kCarriedBusinessApplied] = business;
  L[kCarriedOtherApplied] = other;
  L[kSharedDeductions] +=
      business + other + L[kRentalDeduction] + L[kDeductionM4V50] + L[kDeductionDc16];

  // 21. State and regional net tax.
  L[kStateNetTax] = NotBelowZero(f.state_gross - StateHalf(L[kSharedDeductions]) - L[kUnused65] -
                                 L[kDeductionOd8] - L[kDeductionOd5]);
  L[kRegionalNetTax] = f.regional_gross - RegionalHalf(L[kSharedDeductions]);
  if (s.MCOMUNIDAD == 8 && L[kRegionalDeductions] > L[kRegionalNetTax] &&
      L[kRegionalNetTax] > kZero) {
    L[kRegionalDeductions] = L[kRegionalNetTax];
  }
  L[kRegionalDeductions] = NotBelowZero(L[kRegionalDeductions]);
  L[kRegionalNetTax] = NotBelowZero(L[kRegionalNetTax] - L[kUnused89] - L[kRegionalDeductions]);
  L[kNetTax] = L[kStateNetTax] + L[kRegionalNetTax];

  // 22. Double taxation at the average rates.
  L[kDoubleTaxation] = kZero;
  L[kDeductionDc24] = kZero;
  const Money general_rest = L[kGeneralLiquidBase] - L[kStateMinimumGeneral];
  if (L[kGrossTax] > kZero && general_rest > kZero) {
    const Money rate = AverageRateOf(f.state_gross_general + f.regional_gross_general, L[kNetTax],
                                     L[kGrossTax], general_rest);
    L[kDoubleTaxation] =
        std::min(ApplyRate(Val(dc, dc::kGeneralDoubleTaxAmount), PercentRate(rate)),
                 Val(dc, dc::kGeneralDoubleTaxLimit));
    L[kDeductionDc24] = std::min(ApplyRate(Val(dc, dc::kAtGeneralAverageRate), PercentRate(rate)),
                                 Val(dc, dc::kGeneralAverageRateLimit));
  }
  const Money savings_rest = L[kSavingsLiquidBase] - L[kStateMinimumSavings];
  if (L[kGrossTax] > kZero && savings_rest > kZero) {
    const Money rate = AverageRateOf(f.state_gross_savings + f.regional_gross_savings, L[kNetTax],
                                     L[kGrossTax], savings_rest);
    L[kDoubleTaxation] +=
        std::min(ApplyRate(Val(dc, dc::kSavingsDoubleTaxAmount), PercentRate(rate)),
                 Val(dc, dc::kSavingsDoubleTaxLimit));
  }

  // 23. Amounts added to the tax; earlier self-assessment.
  L[kAddedDc7] = Val(dc, dc::kAddedToTax7);
  L[kAddedDc8] = Val(dc, dc::kAddedToTax8);
  for (int i = 0; i < 4; ++i) L[kAddedDc20 + i] = Val(dc, dc::kAddedToTax20 + i);
  L[kPreviousSelfAssessment] = Val(dc, dc::kPreviousSelfAssessment);
  DeriveNetTaxTotals(s);

  // 24, 25. Resulting tax and result of the return.
  L[kResultingTax] =
      NotBelowZero(L[kNetTax] + L[kAddedDc20] + L[kAddedDc21] + L[kAddedDc7] + L[kAddedDc8] +
                   L[kAddedDc22] + L[kAddedDc23] - L[kDoubleTaxation] - L[kDeductionDc24] -
                   L[kImputedE4V2] - L[kZero58] - L[kCapitalC1V25]);
  L[kTaxLessWithheld] = L[kResultingTax] - L[kWithheldTotal];
  L[kResult] = L[kTaxLessWithheld] - L[kMaternityV1] + L[kMaternityV2] - L[kMaternityV4] -
               L[kFamilyKind4V1] + L[kFamilyKind4V2] + L[kFamilyKind4V3] - L[kFamilyKind5V1] +
               L[kFamilyKind5V2] + L[kFamilyKind5V3] - L[kFamilyKind7V1] + L[kFamilyKind7V2] -
               L[kFamilyKind23V1] + L[kFamilyKind23V2] - L[kFamilyKind6V1] + L[kFamilyKind6V2];
}

}  // namespace declarix::calc
