// Pages 9 to 12 and 17 of the income return (records 11 to 14 and 19).
//
// Page 9 (record 11), one transfer per sheet of each kind: "F3" filter "7"
// (transitional rule 9: owner, V30), filter "5" (funds: owner, text 1-9),
// filter "3" (listed shares) and filter "8" (subscription rights): owner,
// text 1-11, text 12-22 cut to 9; eleven amounts V1 V25 V2 V3 V6 V8 V11 V12
// V15 V4 V5; two totals on sheet 1; "000" after each block; 600 blanks.
//
// Page 10 (record 12): one "F3" filter "4" item per sheet (kind, situation
// and cadastral reference, dates, amounts, business kinds "1" and "2"
// apart), the person of "F3" filter "6", the "F4" items of filters "3"
// and "4"; totals on sheet 1.
//
// Page 11 (record 13): the "F4" filter "5" item of the sheet, the "DC"
// filter "1" operations two per sheet, and on sheet 1 the integration and
// offsets of the general and savings bases.
//
// Page 12 (record 14): the savings offsets (sheet 1) and the split of the
// plan reductions (general plans, then plans of disabled persons): the
// first person's boxes on sheet 1, the second person's on sheet 2.
//
// Page 17 (record 19): the previous result of a complementary return or of
// a rectification, and the payment suspended against the spouse's refund.
#include <algorithm>

#include "calc/slots.h"
#include "forms/page_kit.h"
#include "view/planes.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;
using kit::Positive;

constexpr int kOne = 1;

int Days(Money m) { return static_cast<int>(m.cents() / 100); }

void Code(SubmissionLine& l, const SlotSheet& s) { F_IMPR(l, s.A_DECLA[1], 1); }

// Page 9: one kind of transfer with its eleven amounts.
void Transfer(SubmissionLine& l, const SlotSheet& s) {
  for (int n : {1, 25, 2, 3, 6, 8, 11, 12, 15, 4, 5}) F_IMPR(l, s.Elem(1, n));
}

// Page 9: owner, denomination in two pieces (11 and 9) and the amounts.
void NamedTransfer(SubmissionLine& l, const SlotSheet& s) {
  Code(l, s);
  F_IMPR(l, kit::Slice(s.A_TEXTO[1], 1, 11), 11);
  F_IMPR(l, kit::Slice(s.A_TEXTO[1], 12, 11), 9);
  Transfer(l, s);
}

}  // namespace

void IMPRRO9(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string& who = r.menuvis;
  if (p.MPAGACTU == 1) {
    for (const char* f : {"7", "5", "3", "8"})
      p.MPAGCOMP = std::max(p.MPAGCOMP, kit::CountItems(g, who, "F3", kOne, f));
  }
  const bool first = p.MPAGACTU == 1;
  auto total = [&](std::string_view filter, int n) {
    F_IMPR(l, first ? kit::Totals(g, who, "F3", filter)[static_cast<size_t>(n)] : Money());
  };
  F_IMPR(l, int64_t{0}, 2);
  const SlotSheet dt9 = kit::ItemOf(g, who, "F3", "7", p.MPAGACTU);
  Code(l, dt9);
  F_IMPR(l, dt9.Elem(1, 30));

  const SlotSheet funds = kit::ItemOf(g, who, "F3", "5", p.MPAGACTU);
  Code(l, funds);
  F_IMPR(l, kit::Slice(funds.A_TEXTO[1], 1, 9), 9);
  Transfer(l, funds);
  total("5", 15);
  total("5", 5);
  F_IMPR(l, int64_t{0}, 3);

  NamedTransfer(l, kit::ItemOf(g, who, "F3", "3", p.MPAGACTU));
  F_IMPR(l, first ? r.Slot(kGainsF3Kind0) : Money());
  F_IMPR(l, first ? r.Slot(kLossesF3Kind0) : Money());
  F_IMPR(l, int64_t{0}, 3);

  NamedTransfer(l, kit::ItemOf(g, who, "F3", "8", p.MPAGACTU));
  total("8", 15);
  total("8", 5);
  F_IMPR(l, int64_t{0}, 3);
  l.Blanks(kit::kReservedPage);
}

void IMPRRO10(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string& who = r.menuvis;
  if (p.MPAGACTU == 1) {
    p.MPAGCOMP = std::max({p.MPAGCOMP, kit::CountItems(g, who, "F3", kOne, "4"), kit::CountPersons(g, who, "F3", kOne, "6"),
                           kit::CountItems(g, who, "F4", kOne, "3"), kit::CountItems(g, who, "F4", kOne, "4")});
  }
  const bool first = p.MPAGACTU == 1;
  auto business = [](char kind) { return kind == '1' || kind == '2'; };

  const SlotSheet a = kit::ItemOf(g, who, "F3", "4", p.MPAGACTU);
  auto v = [&a](int n) { return a.Elem(1, n); };
  const std::string& text = a.A_TEXTO[1];
  const char kind = text.size() >= 31 ? text[30] : ' ';
  const bool firm = business(kind);
  F_IMPR(l, int64_t{0}, 2);
  Code(l, a);
  int64_t kind_code = 0;
  if (kind >= '3' && kind <= '7') kind_code = kind - '2';
  if (kind == '1') kind_code = 6;
  if (kind == '2') kind_code = 7;
  F_IMPR(l, kind_code, 1);
  const int64_t situation = v(27).cents() % 100 == 0 ? v(27).cents() / 100 : -1;
  std::string code = "0";
  if (kind == '1' || kind == '3') {
    if (situation >= 0 && situation <= 2) code = std::to_string(situation);
    if (situation == 5) code = "3";
    if (situation == 3) code = "4";
    if (situation == 4) code = "5";
  }
  F_IMPR(l, code, 1);
  const bool reference = (kind == '1' || kind == '3') &&
                         ((situation >= 0 && situation < 3) || situation == 5);
  F_IMPR(l, reference ? kit::Slice(text, 1, 20) : std::string(), 20);
  if (!kit::Blank(kit::Slice(text, 1, 11))) {
    F_IMPR(l, Date::FromDaysAfter2018(Days(v(18))));
    F_IMPR(l, Date::FromDaysAfter2018(Days(v(17))));
  } else {
    F_IMPR(l, "00000000", 8);
    F_IMPR(l, "00000000", 8);
  }
  for (int n : {1, 25, 26, 2, 3, 4, 5, 6, 7, 8, 9, 16, 10}) F_IMPR(l, v(n));
  F_IMPR(l, firm ? Money() : v(11));
  F_IMPR(l, firm ? int64_t{0} : v(20).cents() / 100, 4);
  for (int n : {12, 14, 15}) F_IMPR(l, firm ? Money() : v(n));
  for (Money m : {v(24), v(13), v(10) - v(13), v(15)}) F_IMPR(l, firm ? m : Money());
  F_IMPR(l, text.size() >= 32 && text[31] == '+' ? "1" : "0", 1);
  Money losses, gains, firm_gains;
  if (first) {
    for (const kit::ListedItem& it : kit::AllItems(g, who, "F3", "4")) {
      losses += it.v[5];
      (business(it.text.size() >= 31 ? it.text[30] : ' ') ? firm_gains : gains) += it.v[15];
    }
  }
  F_IMPR(l, losses);
  F_IMPR(l, gains);
  F_IMPR(l, firm_gains);
  F_IMPR(l, int64_t{0}, 3);

  const SlotSheet person = kit::PersonOf(g, who, "F3", "6", p.MPAGACTU);
  Code(l, person);
  F_IMPR(l, person.Elem(1, 15));
  F_IMPR(l, first ? kit::Totals(g, who, "F3", "6")[15] : Money());
  for (auto [filter, n] : {std::pair{"3", 2}, std::pair{"4", 3}}) {
    const SlotSheet it = kit::ItemOf(g, who, "F4", filter, p.MPAGACTU);
    Code(l, it);
    F_IMPR(l, it.Elem(1, n));
    F_IMPR(l, first ? kit::Totals(g, who, "F4", filter)[static_cast<size_t>(n)] : Money());
  }
  l.Blanks(kit::kReservedPage);
}

void IMPRRO11(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string& who = r.menuvis;
  constexpr int kOperationsPerSheet = 2;
  if (p.MPAGACTU == 1) {
    p.MPAGCOMP = std::max({p.MPAGCOMP, kit::CountItems(g, who, "F4", kOne, "5"),
                           kit::CountItems(g, who, "DC", kOperationsPerSheet, "1")});
  }
  const bool first = p.MPAGACTU == 1;
  auto slot = [&r](int n) { return r.Slot(n); };
  F_IMPR(l, int64_t{0}, 1);
  const SlotSheet f4 = kit::ItemOf(g, who, "F4", "5", p.MPAGACTU);
  Code(l, f4);
  F_IMPR(l, f4.Elem(1, 7));
  F_IMPR(l, first ? kit::Totals(g, who, "F4", "5")[7] : Money());
  F_IMPR(l, int64_t{0}, 2);
  l.Blanks(9);
  l.Raw(std::string(104, '0'));
  F_IMPR(l, Money());
  // Operations of non-resident entities: two per sheet.
  SlotSheet dc;
  F_IMPRLIN(g, who, "DC", kOperationsPerSheet, "1", p.MPAGACTU, &dc);
  for (int k = 1; k <= kOperationsPerSheet; ++k) {
    const size_t i = static_cast<size_t>(k);
    const bool has = dc.A_REGIM[i] == "DC";
    const char digit = dc.A_TEXTO[i].size() >= 31 ? dc.A_TEXTO[i][30] : ' ';
    F_IMPR(l, has ? dc.A_DECLA[i] : "0", 1);
    F_IMPR(l, has && digit >= '0' && digit <= '9' ? int64_t{digit - '0'} : int64_t{0}, 2);
  }
  F_IMPR(l, int64_t{0}, 1);

  const Money G = slot(kGeneralGainsF2) + slot(kGeneralGainsF4) + slot(kGeneralGainsOther);
  const Money S = slot(kSavingsGains) - slot(kSavingsLosses);
  const Money K = slot(kCapitalC1Net) + slot(kSavingsCapitalD6V6) + slot(kSavingsCapitalD6V7);
  const Money net = G - slot(kGeneralLosses);
  const Money boxes[] = {
      G, slot(kGeneralLosses), net >= Money() ? slot(kGeneralGains) : Money(), Positive(-net),
      slot(kSavingsGains), slot(kSavingsLosses), Positive(slot(kSavingsGainsBalance)), Positive(-S),
      Positive(K), Positive(-K), Positive(slot(kGeneralGains)), slot(kPendingAgainstGains),
      slot(kGeneralIncome), slot(kGeneralLossOffset), slot(kPendingAgainstIncome),
      slot(kGeneralTaxableBase)};
  for (Money m : boxes) F_IMPR(l, first ? m : Money());
  l.Blanks(kit::kReservedPage);
}

void IMPRRO12(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const view::PlanSplit gen = view::SplitPlan(r.s, view::PlanKind::kGeneral);
  const view::PlanSplit min = view::SplitPlan(r.s, view::PlanKind::kDisabled);
  if (p.MPAGACTU == 1 && (gen.M_NN2 > 0 || min.M_NN2 > 0)) p.MPAGCOMP = std::max(p.MPAGCOMP, 2);
  const bool first = p.MPAGACTU == 1;
  const bool second = p.MPAGACTU == 2;
  auto slot = [&r](int n) { return r.Slot(n); };
  const Money K = slot(kCapitalC1Net) + slot(kSavingsCapitalD6V6) + slot(kSavingsCapitalD6V7);
  const Money savings[] = {
      Positive(slot(kSavingsGainsBalance)), slot(kCapitalNegativeOffset), slot(kPendingF4V11),
      slot(kApplied185Gains), slot(kApplied146Gains), slot(kApplied221Gains),
      slot(kApplied239Gains), slot(kApplied186Gains), slot(kApplied152Gains),
      slot(kApplied222Gains), slot(kApplied240Gains), Positive(K), slot(kGainsNegativeOffset),
      slot(kPendingF4V17), slot(kApplied186Capital), slot(kApplied152Capital),
      slot(kApplied222Capital), slot(kApplied240Capital), slot(kApplied185Capital),
      slot(kApplied146Capital), slot(kApplied221Capital), slot(kApplied239Capital),
      slot(kSavingsTaxableBase), slot(kJointReductionAmount)};
  for (Money m : savings) F_IMPR(l, first ? m : Money());

  const Session& s = r.s;
  // A pair of boxes: the first person's on sheet 1, the second's on sheet 2.
  auto pair = [&](const view::PlanSplit& split, auto value) {
    F_IMPR(l, split.M_NN1 ? value(split.M_NN1) : Money(), 13, first);
    F_IMPR(l, split.M_NN2 ? value(split.M_NN2) : Money(), 13, second);
  };
  auto person = [&](const view::PlanSplit& split) {
    F_IMPR(l, split.M_NN1 ? F_PERCE(split.M_NN1, r.menuvis, r.mode) : "0", 1, first);
    F_IMPR(l, split.M_NN2 ? F_PERCE(split.M_NN2, r.menuvis, r.mode) : "0", 1, second);
  };
  auto of = [](const std::vector<Money>& a) { return [&a](int n) { return kit::Entry(a, n); }; };
  auto sum = [](const std::vector<Money>& a, const std::vector<Money>& b) {
    return [&a, &b](int n) { return kit::Entry(a, n) + kit::Entry(b, n); };
  };
  person(gen);
  pair(gen, of(s.A_PLAN4));
  pair(gen, of(s.A_PLAN7));
  pair(gen, sum(s.A_PLAN, s.A_PLAN1));
  pair(gen, sum(s.A_PLAND, s.A_PLAND1));
  const auto& prov = gen.A_PROV;
  F_IMPR(l, Positive(prov[1] + prov[7] + prov[2] + prov[5]), 13, first);
  F_IMPR(l, Positive(prov[3] + prov[8] + prov[4] + prov[6]), 13, second);
  F_IMPR(l, first ? slot(kPlanReduction) : Money());
  F_IMPR(l, first ? slot(kSpousePlanReduction) : Money());
  F_IMPR(l, int64_t{0}, 2);

  person(min);
  const std::vector<kit::ListedItem> j1 = kit::AllItems(g, r.menuvis, "J1", "J1");
  for (size_t k = 0; k < 2; ++k) {
    F_IMPR(l, k < j1.size() ? kit::PaddedNif(kit::Slice(j1[k].text, 46, 10)) : "", 9,
           k == 0 ? first : second);
  }
  pair(min, of(s.A_PLAN9));
  pair(min, of(s.A_PLANP));
  pair(min, of(s.A_PLAN2));
  pair(min, of(s.A_PLAN3));
  F_IMPR(l, first ? slot(kDisabledPlanReduction) : Money());
  l.Blanks(kit::kReservedPage);
}

void IMPRRO17(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string kNoReceipt(13, '0');
  // The receipt number: of the first three "DC" items, the last that has one.
  std::string receipt = kNoReceipt;
  const std::vector<kit::ListedItem> dc = kit::AllItems(g, r.menuvis, "DC", "DC");
  for (size_t k = 0; k < dc.size() && k < 3; ++k) {
    const std::string n = kit::Slice(dc[k].text, 34, 13);
    if (!kit::Blank(n)) receipt = n;
  }
  const std::string account = ResultOf(r).account;
  const Money previous = r.Slot(kPreviousSelfAssessment);
  const Money result = r.Slot(kResult);
  const bool rectification = receipt != kNoReceipt;
  if (rectification)
    for (int i = 0; i < 3; ++i) F_IMPR(l, Money());
  F_IMPR(l, previous >= Money() ? previous : Money());
  F_IMPR(l, previous >= Money() ? Money() : -previous);
  if (!rectification) {
    F_IMPR(l, previous.is_zero() ? Money() : result - previous);
    for (int i = 0; i < 4; ++i) F_IMPR(l, Money());
    l.Blanks(kit::kAccountBox);
  } else {
    F_IMPR(l, result - previous);
    F_IMPR(l, receipt, 13);
    kit::AccountBox(l, account);
  }

  // The payment suspended against the spouse's refund.
  auto none = [&]() {
    for (int i = 0; i < 4; ++i) F_IMPR(l, Money());
    l.Blanks(kit::kAccountBox);
  };
  const ListaRecord* other = r.records.Declarant(3 - r.declarant);
  if ((r.declarant == 1 || r.declarant == 2) && r.suspende) {
    const Money O = r.ReturnRecord().M("CUOTA");
    const Money Q = other ? other->M("CUOTA") : Money();
    const Money M = O + Q;
    if (O > Money()) {
      F_IMPR(l, M > Money() ? -Q : O);
      F_IMPR(l, M > Money() ? M : Money());
      F_IMPR(l, Money());
      F_IMPR(l, Money());
      l.Blanks(kit::kAccountBox);
    } else if (O < Money()) {
      F_IMPR(l, Money());
      F_IMPR(l, Money());
      // The refund given up and the refund still asked for, both as
      // positive amounts (they add up to the whole refund, -O).
      F_IMPR(l, M >= Money() ? -O : Q);
      F_IMPR(l, M >= Money() ? Money() : -M);
      kit::AccountBox(l, account);
    } else {
      none();
    }
  } else {
    none();
  }
  l.Blanks(22);
  l.Blanks(kit::kReservedPage);
}

}  // namespace declarix::forms
