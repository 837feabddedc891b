// Pages 13 to 16 of the income return: records 15 (plan reductions per
// person, bases, personal and family minimums), 16 (scale results, gross
// taxes, deductions in state and regional halves, net taxes), 17 (total
// tax, withholdings, deductions for disabled relatives) and 18 (large
// family, advance payments, result, regional share).
//
// Lengths of the boxes between the sheet box and the closing tag (the
// agency's record design): 15 1,114; 16 1,255; 17 1,151; 18 837.
//
// Record 15: person 1's boxes on sheet 1, person 2's on sheet 2 (the
// person-column switch), so a second person gives the page two sheets:
//   | width        | box                                                   |
//   |--------------|-------------------------------------------------------|
//   | 1 9 13 13 13 | protected patrimony: person, NIF of the "J1" item,    |
//   |              | excesses (A_PLAN0), contributions (A_PLAN8), slot 165 |
//   | 1 20 1 13 13 | compensatory pensions ("J2" slot 1 / slot 2): owner,  |
//   |              | NIF or name, foreign mark, values 1 + 2, slot 32      |
//   | 1 13 13 13   | sportspeople: person, A_PLANM, A_PLAN6, slot 149      |
//   | 29 x 13      | bases and minimums (sheet 1)                          |
//   | 600          | blanks                                                |
// Record 16 (one sheet): 55 boxes, amounts except the average rates (4),
// and the two marks of regularised deductions (1).
// Record 17: 22 amounts (sheet 1), then one disabled descendant, one
// disabled ascendant and one disabled spouse per sheet.
// Record 18: one large-family title and one advance payment for a
// descendant and for an ascendant per sheet, the result and the regional
// share.
#include <algorithm>
#include <array>

#include "calc/figures.h"
#include "calc/slots.h"
#include "forms/boxes.h"
#include "forms/gather.h"
#include "forms/pages.h"
#include "view/planes.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;
using boxes::Blank;
using boxes::NifBox;
using boxes::PersonCode;
using boxes::Text;
using boxes::ZeroPadded9;

constexpr int kReservedPage = 600;

GatherScope Scope(const FormReturn& r) { return GatherScope{r.family, r.menudecla, r.mode, &r.s}; }

// The state and the regional share of an amount split half and half.
Money Half(Money m) { return calc::StateHalf(m); }
Money Rest(Money m) { return calc::RegionalHalf(m); }

void Total(SubmissionLine& l, const PageState& p, Money m) { F_IMPR(l, p.MPAGACTU == 1 ? m : Money()); }

// A person's entry of a per-person plan array (position from 1).
Money Plan(const std::vector<Money>& a, int person) {
  return person >= 1 && person <= static_cast<int>(a.size()) ? a[static_cast<size_t>(person - 1)]
                                                            : Money();
}

// The period of a family-deduction item: 01-01-2018 plus values 17 and 18
// days.
struct Period {
  Date from, to;
};
Period PeriodOf(const SlotSheet& s, int k) {
  auto day = [&](int n) {
    return Date::FromDaysAfter2018(static_cast<int32_t>(DivRoundHalfAway(s.Elem(k, n).cents(), 100)));
  };
  return {day(17), day(18)};
}

bool Filled(const SlotSheet& s, int k) { return s.A_REGIM[static_cast<size_t>(k)] == "J4"; }

// Start and end dates, or eight zeros each for an empty item.
void Dates(SubmissionLine& l, const SlotSheet& s, int k) {
  if (!Filled(s, k)) {
    l.Raw("0000000000000000");
    return;
  }
  const Period period = PeriodOf(s, k);
  F_IMPR(l, period.from);
  F_IMPR(l, period.to);
}

// "0" when the item's text 1-10 is blank, "2" when the NIF piece is blank,
// otherwise "1".
const char* Assignor(const std::string& text, std::string_view piece) {
  if (Blank(Text(text, 1, 10))) return "0";
  return Blank(piece) ? "2" : "1";
}

}  // namespace

// ---- Page 13, record 15 ----------------------------------------------------------

void IMPRRO13(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const std::string& vis = r.menuvis;
  const std::string& mode = r.mode;
  const auto [p1, p2] = view::PlanPersons(r.s, view::PlanKind::kPatrimony);
  const auto [q1, q2] = view::PlanPersons(r.s, view::PlanKind::kSports);
  SlotSheet j2;
  F_IMPRLIN(g, vis, "J2", 3, "J2", 1, &j2);
  if (p2 > 0 || q2 > 0 || j2.A_DECLA[2] != "0") p.MPAGCOMP = std::max(p.MPAGCOMP, 2);
  const bool one = p.MPAGACTU == 1, two = p.MPAGACTU == 2;

  // Protected patrimony of persons with disability.
  F_IMPR(l, PersonCode(p1, vis, mode), 1, one);
  F_IMPR(l, PersonCode(p2, vis, mode), 1, two);
  SlotSheet j1;
  F_IMPRLIN(g, vis, "J1", 3, "J1", 1, &j1);
  NifBox(l, Text(j1.A_TEXTO[1], 46, 55), one);
  NifBox(l, Text(j1.A_TEXTO[2], 46, 55), two);
  F_IMPR(l, Plan(r.s.A_PLAN0, p1), 13, one);
  F_IMPR(l, Plan(r.s.A_PLAN0, p2), 13, two);
  F_IMPR(l, Plan(r.s.A_PLAN8, p1), 13, one);
  F_IMPR(l, Plan(r.s.A_PLAN8, p2), 13, two);
  Total(l, p, r.Slot(kProtectedPatrimony));

  // Compensatory pensions to the spouse: slot 1 on sheet 1, slot 2 on 2.
  F_IMPR(l, j2.A_DECLA[1], 1, one);
  F_IMPR(l, j2.A_DECLA[2], 1, two);
  for (int k = 1; k <= 2; ++k) {
    const bool on = k == 1 ? one : two;
    const std::string& text = j2.A_TEXTO[static_cast<size_t>(k)];
    const std::string nif = Text(text, 46, 55);
    const std::string name = Text(text, 1, 20);
    F_IMPR(l, Blank(nif) ? name : ZeroPadded9(nif), 20, on);
    F_IMPR(l, Blank(nif) && !Blank(name) ? "1" : "0", 1, on);
  }
  F_IMPR(l, j2.Elem(1, 1) + j2.Elem(1, 2), 13, one);
  F_IMPR(l, j2.Elem(2, 1) + j2.Elem(2, 2), 13, two);
  Total(l, p, r.Slot(kCompensatoryPensions));

  // Mutual societies of professional sportspeople.
  F_IMPR(l, PersonCode(q1, vis, mode), 1, one);
  F_IMPR(l, PersonCode(q2, vis, mode), 1, two);
  F_IMPR(l, Plan(r.s.A_PLANM, q1), 13, one);
  F_IMPR(l, Plan(r.s.A_PLANM, q2), 13, two);
  F_IMPR(l, Plan(r.s.A_PLAN6, q1), 13, one);
  F_IMPR(l, Plan(r.s.A_PLAN6, q2), 13, two);
  Total(l, p, r.Slot(kPlanMReduction));

  // Liquid bases and the personal and family minimums.
  auto s = [&r](int n) { return r.Slot(n); };
  const std::array<Money, 29> bases = {
      s(kGeneralTaxableBase), s(kJointReductionGeneral), s(kPlanReduction),
      s(kSpousePlanReduction), s(kDisabledPlanReduction), s(kProtectedPatrimony),
      s(kPensionsGeneral), s(kPlanMReduction), s(kGeneralLiquidBase), s(kPendingGeneralLosses),
      s(kGeneralLiquidBase) - s(kPendingGeneralLosses), s(kSavingsTaxableBase),
      s(kJointReductionSavings), s(kPensionsSavings), s(kSavingsLiquidBase),
      s(kStatePersonalMinimum), s(kRegionalPersonalMinimum), s(kStateDescendantsMinimum),
      s(kRegionalDescendantsMinimum), s(kStateAscendantsMinimum), s(kRegionalAscendantsMinimum),
      s(kStateDisabilityMinimum), s(kRegionalDisabilityMinimum),
      s(kStatePersonalMinimum) + s(kStateDescendantsMinimum) + s(kStateAscendantsMinimum) +
          s(kStateDisabilityMinimum),
      s(kRegionalPersonalMinimum) + s(kRegionalDescendantsMinimum) +
          s(kRegionalAscendantsMinimum) + s(kRegionalDisabilityMinimum),
      s(kStateMinimumGeneral), s(kStateMinimumSavings), s(kRegionalMinimumGeneral),
      s(kRegionalMinimumSavings)};
  for (Money m : bases) Total(l, p, m);
  l.Blanks(kReservedPage);
}

// ---- Page 14, record 16 ----------------------------------------------------------

void IMPRRO14(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  auto s = [&r](int n) { return r.Slot(n); };
  auto halves = [&l](Money m) {
    F_IMPR(l, Half(m));
    F_IMPR(l, Rest(m));
  };
  F_IMPR(l, Money());
  F_IMPR(l, s(kExemptWithProgression));
  F_IMPR(l, s(kAnnuitiesToChildren));
  F_IMPR(l, s(kStateTaxAnnuities) + s(kStateTaxRest));
  F_IMPR(l, s(kRegionalTaxAnnuities) + s(kRegionalTaxRest));
  F_IMPR(l, s(kStateTaxOnMinimum));
  F_IMPR(l, s(kRegionalTaxOnMinimum));
  const IncomeFigures& f = r.Figures();
  F_IMPR(l, f.state_gross_general);
  F_IMPR(l, f.regional_gross_general);
  F_IMPR(l, boxes::Hundredths(r.s.MTIPMEDA), 4);
  F_IMPR(l, boxes::Hundredths(r.s.MTIPMEDB), 4);
  for (Money m : {s(kStateSavingsTax), s(kRegionalSavingsTax), s(kStateSavingsTaxOnMinimum),
                  s(kRegionalSavingsTaxOnMinimum), f.state_gross_savings, f.regional_gross_savings})
    F_IMPR(l, m);
  // Average rates of the savings base, in hundredths of a percent.
  F_IMPR(l, boxes::Hundredths(f.state_savings_rate), 4);
  F_IMPR(l, boxes::Hundredths(f.regional_savings_rate), 4);
  F_IMPR(l, f.state_gross);
  F_IMPR(l, f.regional_gross);
  halves(s(kDeductionOd2) + s(kDeductionOd3) + s(kDeductionOd4) + s(kDeductionOd1));
  F_IMPR(l, s(kDeductionOd5));
  halves(s(kDeductionOd9));
  halves(s(kDonationOd12) + s(kDonationOd13) + s(kDonationOd10) + s(kDonationOd11));
  halves(s(kCarriedBusinessApplied) + s(kCarriedOtherApplied) + s(kDeductionM4V50));
  halves(s(kDeductionDc13));
  halves(s(kDeductionDc14));
  halves(s(kDeductionDc6));
  halves(s(kRentalDeduction));
  F_IMPR(l, s(kUnused89) + s(kRegionalDeductions));
  halves(s(kDeductionDc16));
  F_IMPR(l, s(kStateNetTax));
  F_IMPR(l, s(kRegionalNetTax));
  F_IMPR(l, s(kAddedDc20));
  F_IMPR(l, s(kAddedDc21));
  // Regularised deductions: the mark C when one of the first three "DC"
  // items of filter "3" has "+" at text 32.
  SlotSheet dc;
  F_IMPRLIN(Scope(r), r.menuvis, "DC", 3, "3", 1, &dc);
  bool c = false;
  for (int k = 1; k <= 3; ++k) c = c || Text(dc.A_TEXTO[static_cast<size_t>(k)], 32, 32) == "+";
  const char* mark = c ? "1" : "0";
  F_IMPR(l, Half(s(kAddedDc7)));
  F_IMPR(l, s(kAddedDc7).is_zero() ? "0" : mark, 1);
  F_IMPR(l, Half(s(kAddedDc8)));
  F_IMPR(l, Rest(s(kAddedDc7)));
  F_IMPR(l, Rest(s(kAddedDc8)));
  F_IMPR(l, s(kAddedDc22));
  F_IMPR(l, s(kAddedDc22).is_zero() ? "0" : mark, 1);
  F_IMPR(l, s(kAddedDc23));
  F_IMPR(l, r.Figures().state_net_total);
  F_IMPR(l, r.Figures().regional_net_total);
  l.Blanks(kReservedPage);
}

// ---- Page 15, record 17 ----------------------------------------------------------

void IMPRRO15(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const std::string& vis = r.menuvis;
  p.MPAGCOMP = std::max({p.MPAGCOMP, F_CONTAELE(g, vis, "J4", 1, "1"),
                         F_CONTAELE(g, vis, "J4", 1, "2"), F_CONTAELE(g, vis, "J4", 1, "6")});
  auto s = [&r](int n) { return r.Slot(n); };
  Total(l, p, s(kStateNetTax) + s(kRegionalNetTax) + s(kAddedDc20) + s(kAddedDc21) +
                  s(kAddedDc7) + s(kAddedDc8) + s(kAddedDc22) + s(kAddedDc23));
  for (int n : {kDoubleTaxation, kDeductionDc24, kImputedE4V2, kCapitalC1V25, kResultingTax,
                kWithheldWork, kWithheldCapital, kWithheldRealEstate, kWithheldBusiness1,
                kWithheldD6, kWithheldE2, kImputedE4V3, kWithheldGains, kWithheldBusiness2,
                kWithheldDc30, kWithheldDc19, kWithheldTotal, kTaxLessWithheld, kMaternityV1,
                kMaternityV2, kMaternityV4})
    Total(l, p, s(n));

  SlotSheet j;
  // Disabled descendant.
  F_IMPRLIN(g, vis, "J4", 1, "1", p.MPAGACTU, &j);
  const std::string& d = j.A_TEXTO[1];
  NifBox(l, Text(d, 32, 40));
  F_IMPR(l, Text(d, 1, 15), 15);
  Dates(l, j, 1);
  F_IMPR(l, j.Elem(1, 6), 2);
  F_IMPR(l, Assignor(d, Text(d, 41, 49)), 1);
  NifBox(l, Text(d, 41, 49));
  F_IMPR(l, Assignor(d, Text(d, 59, 67)), 1);
  NifBox(l, Text(d, 59, 67));
  F_IMPR(l, j.Elem(1, 1));
  F_IMPR(l, j.Elem(1, 2));
  // Disabled ascendant.
  F_IMPRLIN(g, vis, "J4", 1, "2", p.MPAGACTU, &j);
  const std::string& a = j.A_TEXTO[1];
  NifBox(l, Text(a, 32, 40));
  F_IMPR(l, Text(a, 1, 15), 15);
  Dates(l, j, 1);
  F_IMPR(l, j.Elem(1, 6), 2);
  F_IMPR(l, Assignor(a, Text(a, 41, 49)), 1);
  NifBox(l, Text(a, 41, 49));
  NifBox(l, Text(a, 50, 58));
  l.Blanks(9);
  F_IMPR(l, Assignor(a, Text(a, 59, 67)), 1);
  NifBox(l, Text(a, 59, 67));
  F_IMPR(l, j.Elem(1, 1));
  F_IMPR(l, j.Elem(1, 2));
  // Disabled spouse: "1" and two zero months for the whole year, otherwise
  // "2", the first and the last month.
  F_IMPRLIN(g, vis, "J4", 1, "6", p.MPAGACTU, &j);
  const std::string& c = j.A_TEXTO[1];
  NifBox(l, Text(c, 32, 40));
  F_IMPR(l, Text(c, 1, 15), 15);
  Dates(l, j, 1);
  if (!Filled(j, 1)) {
    l.Raw("00000");
  } else {
    const Period period = PeriodOf(j, 1);
    const Date first = Date::FromYmd(2018, 1, 1), last = Date::FromYmd(2018, 12, 31);
    const bool from_start = period.from <= first, to_end = period.to >= last;
    if (from_start && to_end) {
      l.Raw("10000");
    } else {
      int y = 0, m1 = 1, m2 = 12, dd = 0;
      if (!from_start) period.from.ToYmd(&y, &m1, &dd);
      if (!to_end) period.to.ToYmd(&y, &m2, &dd);
      F_IMPR(l, "2", 1);
      F_IMPR(l, int64_t{m1}, 2);
      F_IMPR(l, int64_t{m2}, 2);
    }
  }
  F_IMPR(l, j.Elem(1, 1));
  F_IMPR(l, j.Elem(1, 2));
  l.Blanks(kReservedPage);
}

// ---- Page 16, record 18 ----------------------------------------------------------

void IMPRRO16(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const std::string& vis = r.menuvis;
  p.MPAGCOMP = std::max({p.MPAGCOMP, F_CONTAELE(g, vis, "J4", 1, "3"),
                         F_CONTAELE(g, vis, "J4", 1, "4"), F_CONTAELE(g, vis, "J4", 1, "5")});
  auto s = [&r](int n) { return r.Slot(n); };
  const bool first = p.MPAGACTU == 1;
  SlotSheet j;
  // Large family.
  F_IMPRLIN(g, vis, "J4", 1, "3", p.MPAGACTU, &j);
  const std::string& f = j.A_TEXTO[1];
  const bool title = Filled(j, 1);
  const std::string kind = Text(f, 31, 31);
  F_IMPR(l, Text(f, 1, 30), 30);
  F_IMPR(l, title && kind == "2" ? "1" : "0", 1);
  F_IMPR(l, title && kind == "3" ? "1" : "0", 1);
  Dates(l, j, 1);
  F_IMPR(l, j.Elem(1, 5), 2);
  F_IMPR(l, Assignor(f, Text(f, 41, 49)), 1);
  NifBox(l, Text(f, 41, 49));
  NifBox(l, Text(f, 50, 58));
  l.Blanks(9);
  F_IMPR(l, Assignor(f, Text(f, 59, 67)), 1);
  NifBox(l, Text(f, 59, 67));
  F_IMPR(l, "0", 1);
  F_IMPR(l, first && title ? s(kFamilyKind23V1) : Money());
  F_IMPR(l, first && title ? s(kFamilyKind23V2) : Money());
  Total(l, p, s(kFamilyKind6V1));
  Total(l, p, s(kFamilyKind6V2));
  // Advance payments for a descendant ("4") and an ascendant ("5") without
  // the right to the minimum.
  for (auto [filter, slot] : {std::pair<const char*, int>{"4", kFamilyKind4V3}, {"5", kFamilyKind5V3}}) {
    F_IMPRLIN(g, vis, "J4", 1, filter, p.MPAGACTU, &j);
    F_IMPR(l, first && Filled(j, 1) ? s(slot) : Money());
    NifBox(l, Text(j.A_TEXTO[1], 32, 40));
  }
  Total(l, p, s(kResult));
  // The regional share of the tax, for residents of the common-regime
  // regions outside Ceuta and Melilla.
  Money share, half, rest;
  if (r.ReturnRecord().C("DECLACEU") == ' ' && r.s.MCOMUNIDAD < 18) {
    share = r.Figures().regional_net_total;
    half = r.Figures().regional_share_deductions;
    rest = r.Figures().regional_share;
  }
  Total(l, p, share);
  Total(l, p, half);
  Total(l, p, rest);
  l.Blanks(kReservedPage);
}

}  // namespace declarix::forms
