#include "calc/acumula.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "calc/scales_2018.h"
#include "calc/slots.h"

namespace declarix::calc {

using namespace y2018;

namespace {

const Money kZero;
const Money kOne = Money::Units(1);
constexpr Rate kHalf{1, 2};

bool In(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Reads the items of a group at the group's sharing factor.
class Reader {
 public:
  explicit Reader(const GroupContext& g) : half_(g.half) {}

  Money Share(Money m) const { return half_ ? ApplyRate(m, kHalf) : m; }
  // One field.
  Money V(const Item& it, int n) const { return Share(it.V(n)); }
  // A sum of fields, shared as one sum.
  Money Sum(const Item& it, std::initializer_list<int> fields) const {
    Money t;
    for (int n : fields) t += it.V(n);
    return Share(t);
  }
  // VALORfirst .. VALORlast, shared as one sum.
  Money Range(const Item& it, int first, int last) const {
    Money t;
    for (int n = first; n <= last; ++n) t += it.V(n);
    return Share(t);
  }

 private:
  bool half_;
};

void Flag(Session& s, int flag) { s.A_APARTADO[flag] = kOne; }

Money& At(std::vector<Money>& a, size_t position) {
  if (a.size() < position) a.resize(position);
  return a[position - 1];
}

template <size_t N>
void AddTo(Slots<std::optional<Money>, N>& a, int slot, Money m) {
  a[slot] = a[slot].value_or(Money()) + m;
}

bool Is(const std::string& ap, const char* code) { return ap.size() == 2 && ap == code; }

// Income of one work item: V4 + V5 + V6 + V18 + V17 - V9, shared as one sum.
Money WorkIncome(const Reader& r, const Item& it) {
  return r.Share(it.V(4) + it.V(5) + it.V(6) + it.V(18) + it.V(17) - it.V(9));
}

// Work income: the part both readings share (slots 1 to 5, 166, 167, the
// increments claimed for geographic mobility and for disabled workers).
struct WorkGroup {
  Money income;    // V4 + V5 + V6 + V18 + V17 - V9
  Money expenses;  // V10 + V11 + V12 + V13
  Money plans;     // V6 + V18
  Money mobility;  // net amount of the last item with the mobility mark
  Money disabled;  // net amount of the last active-work item of a disabled declarant
  Money asis_cap;  // the cap of the disabled-worker increment that applies (0: none)
};

WorkGroup AccumulateWork(Session& s, const Reader& r, const GroupContext& g,
                         std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  WorkGroup w;
  const bool disabled = In(g.disability, "1234");
  for (const Item* it : group) {
    L[kWorkMoney] += r.V(*it, 4);
    L[kWorkInKind] += r.V(*it, 5);
    L[kWorkEmployerPlans] += r.V(*it, 6);
    L[kWorkV17] += r.V(*it, 17);
    L[kWorkV18] += r.V(*it, 18);
    L[kWorkIrregularReduction] += r.V(*it, 9);
    const Money net = r.Share(it->V(4) + it->V(5) + it->V(6) + it->V(18) + it->V(17) - it->V(9) -
                              it->V(10) - it->V(11) - it->V(12) - it->V(13));
    if (r.V(*it, 15) > kZero) w.mobility = net;
    if (it->Text(31) == ' ' && disabled) w.disabled = net;
    w.income += WorkIncome(r, *it);
    w.expenses += r.Sum(*it, {10, 11, 12, 13});
    w.plans += r.Sum(*it, {6, 18});
  }
  L[kWorkExpenses] += w.expenses;
  L[kMobilityIncrement] += std::max(w.mobility, kZero);
  L[kDisabledWorkerIncrement] += std::max(w.disabled, kZero);
  if (w.disabled > kZero && disabled) {
    w.asis_cap = In(g.disability, "234") ? kDisabledWorkerAssistCap : kDisabledWorkerCap;
    s.M_ASISMAX = std::max(s.M_ASISMAX, w.asis_cap);
  }
  return w;
}

void Work(Session& s, const Reader& r, const GroupContext& g, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  for (const Item* it : group) {
    L[kWithheldWork] += r.Sum(*it, {2, 3});
    At(s.A_TRA_REG, g.position) += r.V(*it, 18);
    At(s.A_TRA_REG, g.position) += r.V(*it, 17);
    At(s.A_PLAN1, g.position) += r.V(*it, 6);
    At(s.A_PLAND1, g.position) += r.V(*it, 18);
  }
  const WorkGroup w = AccumulateWork(s, r, g, group);

  // Net work income of the group for the welfare-plan limit: less the
  // allowances it gives rise to (2000, mobility, disabled worker).
  Money allowance =
      y2018::kOtherWorkExpenses + std::min(std::max(w.mobility, kZero), kMobilityIncrementCap);
  if (w.asis_cap > kZero) allowance += std::min(w.disabled, w.asis_cap);
  const Money net = w.income - w.expenses;
  allowance = net < kZero ? kZero : std::min(allowance, net);
  At(s.A_TRA_REG, g.position) += net - allowance;
  if (w.plans > kZero) Flag(s, apartado::kPlans);

  // Compensatory pensions, maintenance from parents, other income of
  // non-active persons.
  Money pensions;
  for (const Item* it : group) {
    if (In(it->Text(31), "234")) pensions += r.V(*it, 4);
  }
  if (!pensions.is_zero()) s.MPENSION = "+";

  for (const Item* it : group) {
    s.MTRABAJOS += 1;
    s.MTRABAUNO = std::max(s.MTRABAUNO, WorkIncome(r, *it));
  }
  Flag(s, apartado::kWork);
}

void RealEstate(Session& s, const Reader& r, std::span<const Item* const> group, bool half) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  int64_t let = 0;
  Money income, obligation, v19, expenses;
  for (const Item* it : group) {
    if (it->V(2) > kZero) ++let;
    L[kWithheldRealEstate] += r.V(*it, 8);
    if (it->V(5) > kZero) Flag(s, apartado::kRealEstateLetV5);
    income += r.V(*it, 1);
    obligation += r.V(*it, 9);
    expenses += r.Share(it->V(30) + it->V(31) + it->V(32) + it->V(33) - it->V(22) + it->V(11));
    v19 += r.V(*it, 19);
  }
  // One shared let property counts half in each spouse's return.
  L[kRealEstateLetCount] += (let == 1 && half) ? Money::FromCents(50) : Money::Units(let);
  L[kRealEstateNet] += income;
  L[kRealEstateV9] += obligation;
  L[kRealEstateV19] += v19;
  Flag(s, apartado::kRealEstate);
  if (expenses > kZero) Flag(s, apartado::kRealEstateExpenses);
}

void CapitalC1(Session& s, const Reader& r, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  Money income, expenses;
  for (const Item* it : group) {
    L[kWithheldCapital] += r.Sum(*it, {1, 2, 3, 4, 5, 6, 7, 18, 20});
    if (it->V(4).is_zero()) L[kObligationCapital] += r.V(*it, 11);
    income += r.Sum(*it, {8, 9, 10, 11, 12, 13, 14, 19, 21});
    expenses += r.Sum(*it, {23, 15});
  }
  L[kCapitalC1Gross] += income;
  L[kCapitalC1Net] += income - expenses;
  Flag(s, apartado::kCapitalC1);
}

void CapitalC2(Session& s, const Reader& r, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  Money income, expenses;
  for (const Item* it : group) {
    L[kWithheldCapital] += r.Range(*it, 1, 5);
    income += r.Range(*it, 8, 12);
    expenses += r.Sum(*it, {23, 15});
  }
  L[kCapitalC2Gross] += income;
  L[kCapitalC2Net] += income - expenses;
  Flag(s, apartado::kCapitalC2);
}

void Business(Session& s, const Reader& r, const GroupContext& g,
              std::span<const Item* const> group, int kind) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  s.MCLADEC = "O";
  if (kind != 1 && kind != 2) s.MOBLDEC = "+";
  Money income, plan, revenue;
  for (const Item* it : group) {
    switch (kind) {
      case 1:
      case 2:
        L[kWithheldBusiness2] += r.V(*it, 28);
        L[kWithheldBusiness1] += r.V(*it, 27);
        L[kBusinessD12Revenue] += r.Sum(*it, {1, 2, 3, 31});
        s.MPROFESI += r.Sum(*it, {1, 2, 3});
        plan += r.Sum(*it, {26, 24, 29, 23});
        break;
      case 4:
        L[kWithheldBusiness2] += r.V(*it, 28);
        L[kWithheldBusiness1] += r.V(*it, 29);
        s.MPROFESI += r.V(*it, 22);
        plan += r.Sum(*it, {26, 24});
        break;
      case 5:
        L[kWithheldBusiness1] += r.V(*it, 27);
        L[kWithheldBusiness2] += r.V(*it, 28);
        revenue += r.Range(*it, 1, 16);
        plan += r.Sum(*it, {26, 31});
        break;
    }
    income += r.V(*it, 30);
  }
  switch (kind) {
    case 1:
    case 2:
      L[kBusinessD12Net] += income;
      Flag(s, kind == 1 ? apartado::kBusinessD1 : apartado::kBusinessD2);
      break;
    case 4:
      L[kBusinessD4Net] += income;
      Flag(s, apartado::kBusinessD4);
      break;
    case 5:
      s.MPROFESI += revenue;
      L[kBusinessD5Net] += income;
      L[kBusinessD5Revenue] += revenue;
      Flag(s, apartado::kBusinessD5);
      break;
  }
  At(s.A_EMP, g.position) += income + plan;
}

void Attributed(Session& s, const Reader& r, const GroupContext& g,
                std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  s.MOBLDEC = "+";
  s.MCLADEC = "O";
  for (const Item* it : group) {
    L[kWithheldD6] += r.V(*it, 27);
    L[kWithheldBusiness2] += r.V(*it, 28);
    L[kAttributedD6V5] += r.V(*it, 5);
    L[kSavingsCapitalD6V6] += r.V(*it, 6);
    L[kSavingsCapitalD6V7] += r.V(*it, 7);
    L[kAttributedD6V11] += r.V(*it, 11);
    At(s.A_EMP, g.position) += r.Share(it->V(12) - it->V(31));
    L[kAttributedD6V15] += r.V(*it, 15);
    L[kGeneralGainsOther] += r.V(*it, 16);
    L[kGeneralLosses] += r.V(*it, 17);
    L[kSavingsGains] += r.V(*it, 29);
    L[kSavingsLosses] += r.V(*it, 30);
  }
  Flag(s, apartado::kAttributedD6);
}

void Imputed(Session& s, const Reader& r, std::span<const Item* const> group, int kind) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  s.MCLADEC = "O";
  s.MOBLDEC = "+";
  for (const Item* it : group) {
    switch (kind) {
      case 2:
        L[kWithheldE2] += r.V(*it, 7);
        L[kImputedE2] += r.V(*it, 1);
        break;
      case 3:
        L[kImputedE3] += r.V(*it, 3);
        break;
      case 4:
        L[kImputedE4V1] += r.V(*it, 1);
        L[kImputedE4V2] += r.V(*it, 2);
        L[kImputedE4V3] += r.V(*it, 3);
        break;
      case 5:
        L[kImputedE5] += r.V(*it, 3);
        break;
    }
  }
  static constexpr int kFlags[] = {
      0, 0, apartado::kImputedE2, apartado::kImputedE3, apartado::kImputedE4, apartado::kImputedE5};
  Flag(s, kFlags[kind]);
}

void GainsF2(Session& s, const Reader& r, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  for (const Item* it : group) {
    L[kWithheldGains] += r.Sum(*it, {11, 14, 18, 21});
    L[kObligationCapital] += r.Sum(*it, {6, 17, 25, 26});
    s.MGANANCIA += r.Sum(*it, {24, 19, 23, 6, 7, 8, 17, 25, 26});
    L[kGeneralGainsF2] += r.Sum(*it, {24, 19, 23});
    L[kGeneralGainsOther] += r.Sum(*it, {6, 7, 8, 17, 25, 26});
    L[kGeneralLosses] += r.V(*it, 9);
  }
  Flag(s, apartado::kGainsF2);
}

void GainsF3(Session& s, const Reader& r, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  s.MCLADEC = "O";
  bool kind0 = false, kind8 = false, kindD = false, other = false;
  for (const Item* it : group) {
    const char kind = it->Text(31);
    s.MGANANCIA += r.V(*it, 6);
    L[kWithheldGains] += r.V(*it, 29);
    L[kSavingsGains] += r.V(*it, 15);
    L[kSavingsLosses] += r.V(*it, 5);
    if (kind == '8' || kind == 'D') L[kObligationF3] += r.V(*it, 6);
    if (kind == '0') {
      L[kGainsF3Kind0] += r.V(*it, 15);
      L[kLossesF3Kind0] += r.V(*it, 5);
    }
    if (kind == '9') Flag(s, apartado::kGainsF3Kind9);
    if (it->V(30) > kZero) Flag(s, apartado::kGainsF3V30);
    kind0 |= kind == '0';
    kind8 |= kind == '8';
    kindD |= kind == 'D';
    other |= !In(kind, "08D");
  }
  if (kind0) Flag(s, apartado::kGainsF3Kind0);
  if (kind8) Flag(s, apartado::kGainsF3Kind8);
  if (kindD) Flag(s, apartado::kGainsF3KindD);
  if (other) Flag(s, apartado::kGainsF3Other);
}

void BalancesF4(Session& s, const Reader& r, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  s.MCLADEC = "O";
  s.MOBLDEC = "+";
  for (const Item* it : group) {
    if (r.Sum(*it, {2, 3}) > kZero) Flag(s, apartado::kF4Savings);
    if (r.V(*it, 7) > kZero) Flag(s, apartado::kF4General);
    if (r.Range(*it, 11, 17) > kZero) Flag(s, apartado::kF4Carried);
    L[kPendingF4V11] += r.V(*it, 11);
    L[kPendingF4V15] += r.V(*it, 15);
    L[kPendingF4V12] += r.V(*it, 12);
    L[kPendingF4V13] += r.V(*it, 13);
    L[kPendingF4V14] += r.V(*it, 14);
    L[kPendingF4V17] += r.V(*it, 17);
    L[kPendingF4V21] += r.V(*it, 21);
    L[kPendingF4V18] += r.V(*it, 18);
    L[kPendingF4V19] += r.V(*it, 19);
    L[kPendingF4V20] += r.V(*it, 20);
    L[kPendingNegative] += r.Range(*it, 23, 26);
    L[kPendingGeneralLosses] += r.Range(*it, 27, 30);
    L[kGeneralGainsF4] += r.V(*it, 7);
    L[kGeneralLosses] += r.V(*it, 6);
    L[kSavingsGains] += r.V(*it, 2);
    L[kSavingsLosses] += r.V(*it, 3);
  }
  if (L[kPendingNegative] > kZero) Flag(s, apartado::kPending145);
  if (L[kPendingF4V11] + L[kPendingF4V15] + L[kPendingF4V12] + L[kPendingF4V13] > kZero)
    Flag(s, apartado::kPendingGains);
  if (L[kPendingF4V17] + L[kPendingF4V21] + L[kPendingF4V18] + L[kPendingF4V19] > kZero)
    Flag(s, apartado::kPendingCapital);
  if (L[kPendingGeneralLosses] > kZero) Flag(s, apartado::kPendingGeneralLosses);
}

void PlansJ1(Session& s, const Reader& r, const GroupContext& g,
             std::span<const Item* const> group) {
  s.MOBLDEC = "+";
  struct Target {
    std::vector<Money> Session::*array;
    int first, last;
  };
  static const Target kTargets[] = {
      {&Session::A_PLAN, 1, 1},    {&Session::A_PLAN4, 2, 6},   {&Session::A_PLAND, 7, 7},
      {&Session::A_PLAN7, 8, 11},  {&Session::A_PLAN5, 12, 12}, {&Session::A_PLAN2, 13, 13},
      {&Session::A_PLAN9, 14, 18}, {&Session::A_PLAN3, 19, 19}, {&Session::A_PLANP, 20, 24},
      {&Session::A_PLAN8, 25, 25}, {&Session::A_PLAN0, 26, 29}, {&Session::A_PLAN6, 30, 30},
      {&Session::A_PLANM, 31, 35},
  };
  Money all;
  for (const Target& t : kTargets) {
    Money total;
    for (const Item* it : group) total += r.Range(*it, t.first, t.last);
    At(s.*t.array, g.position) += total;
    all += total;
  }
  if (all > kZero) Flag(s, apartado::kPlans);
}

void OtherDataDc(Session& s, const Reader& r, std::span<const Item* const> group) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  for (const Item* it : group) {
    if (In(it->Text(33), "12")) s.MCLADEC = "O";
    for (int n = 1; n <= dc::kCount; ++n) AddTo(s.A_DC, n, r.V(*it, n));
  }
  auto dcv = [&](int n) { return s.A_DC[n].value_or(Money()); };
  L[kExemptWithProgression] = dcv(dc::kExemptWithProgression);
  L[kWithheldDc30] = dcv(dc::kWithheld30);
  L[kWithheldDc19] = dcv(dc::kWithheld19);
  for (int n : {2, 4, 7, 9, 13, 14, 15, 20, 22, 25}) {
    if (dcv(n) > kZero) s.MCLADEC = "O";
  }
  if (!dcv(dc::kPreviousSelfAssessment).is_zero()) s.MCLADEC = "O";
  Flag(s, apartado::kOtherDataDc);
}

}  // namespace

int ValuesRead(std::string_view ap) {
  struct Need {
    const char* apartado;
    int values;
  };
  static constexpr Need kNeeds[] = {
      {"A ", 18}, {"B ", 33}, {"C1", 25}, {"C2", 23}, {"D1", 31}, {"D2", 31}, {"D4", 30},
      {"D5", 31}, {"D6", 31}, {"DA", 27}, {"E2", 7},  {"E3", 3},  {"E4", 3},  {"E5", 3},
      {"F2", 26}, {"F3", 30}, {"F4", 30}, {"J1", 35}, {"J2", 2},  {"J3", 1},  {"J4", 4},
      {"M4", 84}, {"M5", 8},  {"OD", 28}, {"DC", 30},
  };
  for (const Need& n : kNeeds) {
    if (ap == n.apartado) return n.values;
  }
  return 0;
}

void ResetPlanArrays(Session& s, size_t count) {
  for (std::vector<Money>* a :
       {&s.A_TRA_REG, &s.A_EMP, &s.A_DEDU, &s.A_PLAN, &s.A_PLAN0, &s.A_PLAN1, &s.A_PLAN2,
        &s.A_PLAN3, &s.A_PLAN4, &s.A_PLAN5, &s.A_PLAN6, &s.A_PLAN7, &s.A_PLAN8, &s.A_PLAN9,
        &s.A_PLAND, &s.A_PLAND1, &s.A_PLANP, &s.A_PLANM}) {
    a->assign(count, Money());
  }
}

void F_ACUMRENT(Session& s, const GroupContext& g, std::span<const Item* const> group) {
  using namespace liq;
  if (group.empty()) return;
  const std::string& ap = group.front()->apartado;
  const Reader r(g);
  auto& L = s.A_LIQUI;

  if (Is(ap, "A ")) {
    Work(s, r, g, group);
  } else if (Is(ap, "B ")) {
    RealEstate(s, r, group, g.half);
  } else if (Is(ap, "C1")) {
    CapitalC1(s, r, group);
  } else if (Is(ap, "C2")) {
    CapitalC2(s, r, group);
  } else if (Is(ap, "D1") || Is(ap, "D2") || Is(ap, "D4") || Is(ap, "D5")) {
    Business(s, r, g, group, ap[1] - '0');
  } else if (Is(ap, "D6")) {
    Attributed(s, r, g, group);
  } else if (Is(ap, "DA")) {
    for (const Item* it : group) {
      if (it->Text(23) == '+') L[kExemptPensionMark] = kOne;
    }
    Flag(s, apartado::kRegionalDa);
  } else if (Is(ap, "E2") || Is(ap, "E3") || Is(ap, "E4") || Is(ap, "E5")) {
    Imputed(s, r, group, ap[1] - '0');
  } else if (Is(ap, "F2")) {
    GainsF2(s, r, group);
  } else if (Is(ap, "F3")) {
    GainsF3(s, r, group);
  } else if (Is(ap, "F4")) {
    BalancesF4(s, r, group);
  } else if (Is(ap, "F5")) {
    Flag(s, apartado::kGainsF5);
    Flag(s, apartado::kGainsF5Annex);
  } else if (Is(ap, "J1")) {
    PlansJ1(s, r, g, group);
  } else if (Is(ap, "J2")) {
    for (const Item* it : group) L[kCompensatoryPensions] += r.Sum(*it, {1, 2});
    Flag(s, apartado::kPensionsJ2);
  } else if (Is(ap, "J3")) {
    for (const Item* it : group) L[kAnnuitiesToChildren] += r.V(*it, 1);
    Flag(s, apartado::kAnnuitiesJ3);
  } else if (Is(ap, "J4")) {
    Money total;
    for (const Item* it : group) total += r.Range(*it, 1, 4);
    if (!total.is_zero()) Flag(s, apartado::kFamilyJ4);
  } else if (Is(ap, "M4")) {
    s.MCLADEC = "O";
    Money v50, v3;
    for (const Item* it : group) {
      v50 += r.Sum(*it, {50, 51});
      v3 += r.Range(*it, 3, 47);
    }
    if (!v50.is_zero() || !v3.is_zero()) Flag(s, apartado::kCarriedM4);
  } else if (Is(ap, "M5")) {
    s.MCLADEC = "O";
    Flag(s, apartado::kCarriedM5);
  } else if (Is(ap, "OD")) {
    Money total;
    for (const Item* it : group) total += r.Range(*it, 1, 6) + r.Range(*it, 9, 13);
    if (!total.is_zero()) Flag(s, apartado::kDonationsOd);
  } else if (Is(ap, "DC")) {
    OtherDataDc(s, r, group);
  }
  // Any other section (M6, a blank one, an unknown code) adds nothing.
}

void ReadLiquidationGroup(Session& s, const GroupContext& g, std::span<const Item* const> group) {
  using namespace liq;
  if (group.empty()) return;
  const std::string& ap = group.front()->apartado;
  const Reader r(g);
  auto& L = s.A_LIQUI;

  if (Is(ap, "A ")) {
    AccumulateWork(s, r, g, group);
  } else if (Is(ap, "C1")) {
    for (const Item* it : group) L[kCapitalC1V25] += r.V(*it, 25);
  } else if (Is(ap, "E4")) {
    for (const Item* it : group) L[kImputedE4V2] += r.V(*it, 2);
  } else if (Is(ap, "J2")) {
    for (const Item* it : group) L[kCompensatoryPensions] += r.Sum(*it, {1, 2});
  } else if (Is(ap, "J4")) {
    for (const Item* it : group) {
      switch (it->Text(31)) {
        case '1':
          L[kMaternityV1] += r.V(*it, 1);
          L[kMaternityV2] += r.V(*it, 2);
          L[kMaternityV4] += r.V(*it, 4);
          break;
        case '2':
        case '3':
          L[kFamilyKind23V1] += r.V(*it, 1);
          L[kFamilyKind23V2] += r.V(*it, 2);
          break;
        case '4':
          L[kFamilyKind4V1] += r.V(*it, 1);
          L[kFamilyKind4V2] += r.V(*it, 2);
          L[kFamilyKind4V3] += r.V(*it, 3);
          break;
        case '5':
          L[kFamilyKind5V1] += r.V(*it, 1);
          L[kFamilyKind5V2] += r.V(*it, 2);
          L[kFamilyKind5V3] += r.V(*it, 3);
          break;
        case '6':
          L[kFamilyKind6V1] += r.V(*it, 1);
          L[kFamilyKind6V2] += r.V(*it, 2);
          break;
        case '7':
          L[kFamilyKind7V1] += r.V(*it, 1);
          L[kFamilyKind7V2] += r.V(*it, 2);
          break;
        default:
          break;
      }
    }
  } else if (Is(ap, "M4")) {
    for (const Item* it : group) {
      L[kDeductionM4V50] += r.Sum(*it, {50, 51});
      for (int n = 3; n <= 79; ++n) AddTo(s.A_DED_SDO, ded::kM4V3First + n - 3, r.V(*it, n));
      AddTo(s.A_DED_SDO, ded::kM4V1, r.V(*it, 1));
      AddTo(s.A_DED_SDO, ded::kM4V2, r.V(*it, 2));
      for (int n = 80; n <= 84; ++n) AddTo(s.A_DED_SDO, ded::kM4V80First + n - 80, r.V(*it, n));
    }
  } else if (Is(ap, "M5")) {
    static constexpr int kFields[] = {1, 2, 4, 3, 5, 6, 7, 8};  // V3 and V4 swapped
    for (const Item* it : group) {
      for (int i = 0; i < 8; ++i) AddTo(s.A_DED_SDO, ded::kM5First + i, r.V(*it, kFields[i]));
    }
  } else if (Is(ap, "DA")) {
    for (const Item* it : group) {
      for (int n = 1; n <= odbase::kRegionalLast - odbase::kRegionalFirst + 1; ++n) {
        AddTo(s.A_OD_BASE, odbase::kRegionalFirst + n - 1, r.V(*it, n));
      }
    }
  } else if (Is(ap, "OD")) {
    for (const Item* it : group) {
      for (int n : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}) AddTo(s.A_OD_BASE, n, r.V(*it, n));
      if (it->V(27) == Money::Units(40)) s.A_OD_BASE[odbase::kRecurrent40] = Money::Units(40);
      if (it->V(28) == Money::Units(35)) s.A_OD_BASE[odbase::kRecurrent35] = Money::Units(35);
    }
  } else if (Is(ap, "DC")) {
    for (const Item* it : group) {
      for (int n = 1; n <= dc::kCount; ++n) AddTo(s.A_DC, n, r.V(*it, n));
    }
  }
}

}  // namespace declarix::calc
