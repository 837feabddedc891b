// Pages 22 to 24 of the income return (annex records 32 to 34): amounts
// pending from earlier years, one person (or property) per sheet, with the
// part of each that this year's calculation applied.
//
// Apportionment: the applied total R of a section is shown against the
// pending amounts oldest year first. For each amount P: P; then, when P > R,
// R and P - R (R becomes 0), otherwise P and 0 (R decreases by P). In the
// lists "oldest without remainder" the oldest year has no box for the part
// left. A list may end with this year's amount C, of which only the part
// not reduced is written: C - R when C > R (R becomes 0), otherwise 0.
//
// R starts on sheet 1 from the calculation (the starting values below) and
// runs on from sheet to sheet, so that the person of the next sheet gets
// only what the earlier persons left. It is worked out again from the
// earlier sheets rather than kept, so a page reads the return and nothing
// else.
//
//   page 22  "F4" filter "6"   slots 197 + 198
//            "F4" filter "7"   pairs: 147 + 187 + 190; single years:
//                              195 + 196 + 223 + 224
//            "B " filter "5"   the property's own V22, on each sheet
//   page 23  "F4" filter "8"   pairs: 174 + 188 + 189; single years:
//                              193 + 194 + 225 + 226
//            "J1" filters "4", "7" (general plans), "9", "P" (plans of and
//            for disabled persons): the reduced parts of the plan split;
//            "0": slot 165
//   page 24  "J1" filter "M": slot 149; "F4" filter "9": slot 150
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "calc/slots.h"
#include "forms/page_kit.h"
#include "view/planes.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;

constexpr int kOne = 1;

// The running apportionment of one section.
struct Apportion {
  SubmissionLine& l;
  Money& R;

  // The pending amounts of a list, oldest first.
  void List(std::initializer_list<Money> amounts, bool oldest_without_rest) {
    bool oldest = true;
    for (Money P : amounts) {
      if (R < Money()) R = Money();
      F_IMPR(l, P);
      const bool rest = !(oldest && oldest_without_rest);
      if (P > R) {
        F_IMPR(l, R);
        if (rest) F_IMPR(l, P - R);
        R = Money();
      } else {
        F_IMPR(l, P);
        if (rest) F_IMPR(l, Money());
        R -= P;
      }
      oldest = false;
    }
  }
  // This year's amount: the part not reduced.
  void ThisYear(Money C) {
    if (R < Money()) R = Money();
    if (C > R) {
      F_IMPR(l, C - R);
      R = Money();
    } else {
      F_IMPR(l, Money());
      R -= C;
    }
  }
};

// A section of a page written for one sheet; it reads the person of the
// sheet and moves R on.
using Section = std::function<void(SubmissionLine&, int sheet, Money& R)>;

// Writes the section for `sheet` with R carried over the earlier sheets.
void RunSection(SubmissionLine& l, int sheet, Money start, const Section& section) {
  Money R = start;
  for (int earlier = 1; earlier < sheet; ++earlier) {
    SubmissionLine scratch;
    section(scratch, earlier, R);
  }
  section(l, sheet, R);
}

// The owner code of a sheet's person; on sheet 1 without a person, "2"
// when the return still has an amount to show.
std::string OwnerOr2(const SlotSheet& s, int sheet, Money left) {
  if (s.A_DECLA[1] == "0" && sheet == 1 && left > Money()) return "2";
  return s.A_DECLA[1];
}

Money Sum(const FormReturn& r, std::initializer_list<int> slots) {
  Money t;
  for (int n : slots) t += r.Slot(n);
  return t;
}

}  // namespace

void IMPRRO22(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string& who = r.menuvis;
  if (p.MPAGACTU == 1) {
    p.MPAGCOMP = std::max({p.MPAGCOMP, kit::CountItems(g, who, "B ", kOne, "5"),
                           kit::CountPersons(g, who, "F5", kOne, ""), kit::CountPersons(g, who, "F4", kOne, "6"),
                           kit::CountPersons(g, who, "F4", kOne, "7")});
  }
  const int sheet = p.MPAGACTU;

  // The property of the sheet: pending expenses of let property.
  const SlotSheet home = kit::ItemOf(g, who, "B ", "5", sheet);
  const bool has_home = home.MLISTAELE >= sheet;
  auto hv = [&home](int n) { return home.Elem(1, n); };
  F_IMPR(l, has_home ? int64_t{home.M_NUMINM} : int64_t{0}, 3);
  F_IMPR(l, home.A_DECLA[1], 1);
  const std::string reference = kit::Slice(home.A_TEXTO[1], 3, 20);
  F_IMPR(l, reference.compare(0, 3, "NO ") == 0 ? "" : reference, 20);
  Money own = hv(22);
  Apportion{l, own}.List({hv(30), hv(31), hv(32), hv(33)}, true);
  F_IMPR(l, hv(11));

  // Losses of earlier years of the person of each filter.
  for (auto [filter, values] : {std::pair{"1", std::pair{1, 5}}, std::pair{"2", std::pair{13, 17}},
                                std::pair{"3", std::pair{7, 12}}}) {
    const SlotSheet f5 = kit::PersonOf(g, who, "F5", filter, sheet);
    F_IMPR(l, f5.A_DECLA[1], 1);
    for (int n = values.first; n <= values.second; ++n) F_IMPR(l, f5.Elem(1, n));
  }

  // Negative balances of the general base pending from 2014 to 2017.
  const Money G = r.Slot(kGeneralLosses) - r.Slot(kGeneralGainsF2) - r.Slot(kGeneralGainsF4) -
                  r.Slot(kGeneralGainsOther) - r.Slot(kGeneralLossOffset);
  RunSection(l, sheet, Sum(r, {kPendingAgainstGains, kPendingAgainstIncome}),
             [&](SubmissionLine& out, int k, Money& R) {
               const SlotSheet f4 = kit::PersonOf(g, who, "F4", "6", k);
               auto v = [&f4](int n) { return f4.Elem(1, n); };
               F_IMPR(out, OwnerOr2(f4, k, G), 1);
               Apportion{out, R}.List({v(23), v(24), v(25), v(26)}, true);
             });
  F_IMPR(l, kit::Positive(G));

  // Negative balances of the savings base: gains and losses.
  const Money H = r.Slot(kSavingsLosses) - r.Slot(kSavingsGains) - r.Slot(kGainsNegativeOffset);
  RunSection(l, sheet, Sum(r, {kPendingF4V11, kApplied185Gains, kApplied185Capital}),
             [&](SubmissionLine& out, int k, Money& R) {
               const SlotSheet f4 = kit::PersonOf(g, who, "F4", "7", k);
               auto v = [&f4](int n) { return f4.Elem(1, n); };
               F_IMPR(out, OwnerOr2(f4, k, H), 1);
               Apportion{out, R}.List({v(11) + v(15), v(12) + v(16)}, true);
             });
  RunSection(l, sheet,
             Sum(r, {kApplied146Gains, kApplied146Capital, kApplied221Gains, kApplied221Capital}),
             [&](SubmissionLine& out, int k, Money& R) {
               const SlotSheet f4 = kit::PersonOf(g, who, "F4", "7", k);
               Apportion{out, R}.List({f4.Elem(1, 13), f4.Elem(1, 14)}, false);
             });
  F_IMPR(l, kit::Positive(H));
  l.Blanks(kit::kReservedPage);
}

void IMPRRO23(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string& who = r.menuvis;
  if (p.MPAGACTU == 1) {
    p.MPAGCOMP = std::max(p.MPAGCOMP, kit::CountPersons(g, who, "F4", kOne, "8"));
    for (const char* f : {"4", "7", "9", "P", "0"})
      p.MPAGCOMP = std::max(p.MPAGCOMP, kit::CountPersons(g, who, "J1", kOne, f));
  }
  const int sheet = p.MPAGACTU;
  const view::PlanSplit gen = view::SplitPlan(r.s, view::PlanKind::kGeneral);
  const view::PlanSplit min = view::SplitPlan(r.s, view::PlanKind::kDisabled);

  // Negative balances of savings capital income.
  const Money K = -(r.Slot(kCapitalC1Net) + r.Slot(kSavingsCapitalD6V6) +
                    r.Slot(kSavingsCapitalD6V7)) -
                  r.Slot(kCapitalNegativeOffset);
  RunSection(l, sheet, Sum(r, {kPendingF4V17, kApplied186Capital, kApplied186Gains}),
             [&](SubmissionLine& out, int k, Money& R) {
               const SlotSheet f4 = kit::PersonOf(g, who, "F4", "8", k);
               auto v = [&f4](int n) { return f4.Elem(1, n); };
               F_IMPR(out, OwnerOr2(f4, k, K), 1);
               Apportion{out, R}.List({v(17) + v(21), v(18) + v(22)}, true);
             });
  RunSection(l, sheet,
             Sum(r, {kApplied152Gains, kApplied152Capital, kApplied222Gains, kApplied222Capital}),
             [&](SubmissionLine& out, int k, Money& R) {
               const SlotSheet f4 = kit::PersonOf(g, who, "F4", "8", k);
               Apportion{out, R}.List({f4.Elem(1, 19), f4.Elem(1, 20)}, false);
             });
  F_IMPR(l, sheet == 1 ? kit::Positive(K) : Money());

  const auto& pg = gen.A_PROV;
  const auto& pm = min.A_PROV;
  const Session& s = r.s;
  // General plans: excesses of 2013 to 2017 and this year's excess.
  RunSection(l, sheet, pg[1] + pg[3] + pg[2] + pg[4], [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet j1 = kit::PersonOf(g, who, "J1", "4", k);
    auto v = [&j1](int n) { return j1.Elem(1, n); };
    const std::string& owner = j1.A_DECLA[1];
    F_IMPR(out, owner, 1);
    Apportion a{out, R};
    a.List({v(2), v(3), v(4), v(5), v(6)}, true);
    if (owner < "2") {
      F_IMPR(out, Money());
    } else {
      a.ThisYear(v(1) + kit::EntryOfOwner(s.A_PLAN1, owner, r.menuvis));
    }
  });
  // Collective dependency insurance.
  RunSection(l, sheet, pg[7] + pg[8] + pg[5] + pg[6], [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet j1 = kit::PersonOf(g, who, "J1", "7", k);
    auto v = [&j1](int n) { return j1.Elem(1, n); };
    const std::string& owner = j1.A_DECLA[1];
    F_IMPR(out, owner, 1);
    F_IMPR(out, Money());
    F_IMPR(out, Money());
    Apportion a{out, R};
    a.List({v(8), v(9), v(10), v(11)}, false);
    if (owner < "2") {
      F_IMPR(out, Money());
    } else {
      a.ThisYear(v(7) + kit::EntryOfOwner(s.A_PLAND1, owner, r.menuvis));
    }
  });
  // Plans of the disabled person.
  RunSection(l, sheet, pm[1] + pm[3] + pm[2] + pm[4], [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet j1 = kit::PersonOf(g, who, "J1", "9", k);
    auto v = [&j1](int n) { return j1.Elem(1, n); };
    F_IMPR(out, j1.A_DECLA[1], 1);
    Apportion a{out, R};
    a.List({v(14), v(15), v(16), v(17), v(18)}, true);
    a.ThisYear(v(13));
  });
  // Plans for disabled relatives, protected patrimony: with the NIF of the
  // disabled person.
  auto nif = [](SubmissionLine& out, const SlotSheet& j1) {
    const std::string n = kit::PaddedNif(kit::Slice(j1.A_TEXTO[1], 46, 10));
    F_IMPR(out, j1.A_DECLA[1] == "0" ? std::string(9, '0') : n, 9);
  };
  RunSection(l, sheet, pm[7] + pm[8] + pm[5] + pm[6], [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet j1 = kit::PersonOf(g, who, "J1", "P", k);
    auto v = [&j1](int n) { return j1.Elem(1, n); };
    F_IMPR(out, j1.A_DECLA[1], 1);
    nif(out, j1);
    Apportion a{out, R};
    a.List({v(20), v(21), v(22), v(23), v(24)}, true);
    a.ThisYear(v(19));
  });
  RunSection(l, sheet, r.Slot(kProtectedPatrimony), [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet j1 = kit::PersonOf(g, who, "J1", "0", k);
    auto v = [&j1](int n) { return j1.Elem(1, n); };
    F_IMPR(out, j1.A_DECLA[1], 1);
    nif(out, j1);
    Apportion a{out, R};
    a.List({v(26), v(27), v(28), v(29)}, true);
    a.ThisYear(v(25));
  });
  l.Blanks(kit::kReservedPage);
}

void IMPRRO24(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const std::string& who = r.menuvis;
  if (p.MPAGACTU == 1) {
    p.MPAGCOMP = std::max({p.MPAGCOMP, kit::CountPersons(g, who, "J1", kOne, "M"),
                           kit::CountPersons(g, who, "F4", kOne, "9")});
  }
  const int sheet = p.MPAGACTU;
  RunSection(l, sheet, r.Slot(kPlanMReduction), [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet j1 = kit::PersonOf(g, who, "J1", "M", k);
    auto v = [&j1](int n) { return j1.Elem(1, n); };
    F_IMPR(out, j1.A_DECLA[1], 1);
    Apportion a{out, R};
    a.List({v(31), v(32), v(33), v(34), v(35)}, true);
    a.ThisYear(v(30));
  });
  RunSection(l, sheet, r.Slot(kPendingGeneralLosses), [&](SubmissionLine& out, int k, Money& R) {
    const SlotSheet f4 = kit::PersonOf(g, who, "F4", "9", k);
    auto v = [&f4](int n) { return f4.Elem(1, n); };
    F_IMPR(out, f4.A_DECLA[1], 1);
    Apportion{out, R}.List({v(27) + v(31), v(28) + v(32), v(29) + v(33), v(30) + v(34)}, true);
  });
  const Money base = r.Slot(kGeneralLiquidBase);
  F_IMPR(l, base >= Money() ? Money() : -base);
  l.Blanks(kit::kReservedPage);
}

}  // namespace declarix::forms
