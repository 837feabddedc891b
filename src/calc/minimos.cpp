#include "calc/minimos.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "calc/scales_2018.h"
#include "calc/slots.h"

namespace declarix::calc {

namespace {

using namespace y2018;

constexpr Rate kWhole{1, 1};
constexpr Rate kHalf{1, 2};

bool In(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

int YearOf(Date d) {
  if (d.empty()) return 0;
  int y = 0, m = 0, day = 0;
  d.ToYmd(&y, &m, &day);
  return y;
}

Money Regional(const RegionalAmount& a, int region) {
  return region == kRegionBaleares ? a.regional_baleares : a.regional_default;
}

bool AtLeast(Date birth, int age, int year) {
  return !birth.empty() && YearOf(birth) <= year - age;
}

bool Under(Date birth, int age, int year) { return !birth.empty() && YearOf(birth) > year - age; }

// Born or adopted within the last three years.
bool Recent(Date birth, Date adoption, int year) {
  const int limit = year - kDescendantUnderThreeYears;
  return (!birth.empty() && YearOf(birth) > limit) ||
         (!adoption.empty() && YearOf(adoption) > limit);
}

void AddAge(Minimums& m, Date birth, int year, int region) {
  if (AtLeast(birth, kOlderAge, year)) {
    m.personal_state += kPersonalOver65.state;
    m.personal_regional += Regional(kPersonalOver65, region);
  }
  if (AtLeast(birth, kOldestAge, year)) {
    m.personal_state += kPersonalOver75.state;
    m.personal_regional += Regional(kPersonalOver75, region);
  }
}

void AddShared(Money& state, Money& regional, Money state_amount, Money regional_amount,
               Rate share) {
  state += ApplyRate(state_amount, share);
  regional += ApplyRate(regional_amount, share);
}

// Disability codes: "1" 33 % to 65 %, "2" the same with reduced mobility or
// need of assistance, "3" 65 % or more, "4" judicially incapacitated.
void AddDisability(Minimums& m, char code, Rate share, int region) {
  auto add = [&](const RegionalAmount& a) {
    AddShared(m.disability_state, m.disability_regional, a.state, Regional(a, region), share);
  };
  if (code == '1' || code == '2') add(kDisability33);
  if (code == '3' || code == '4') add(kDisability65);
  if (In(code, "234")) add(kDisabilityAssistance);
}

struct Ranked {
  int birth_year;
  Rate share;
};

}  // namespace

void ClearLiquidationSlots(Session& s) {
  static constexpr std::pair<int, int> kRanges[] = {
      {1, 7},     {166, 167}, {40, 49},   {50, 78},   {115, 117}, {135, 144},
      {155, 159}, {168, 170}, {179, 181}, {198, 219}, {245, 248},
  };
  static constexpr int kSingles[] = {153, 176, 173, 172, 126, 124, 122, 121, 112, 105, 88, 32};
  for (const auto& [first, last] : kRanges) {
    for (int i = first; i <= last; ++i) s.A_LIQUI[i] = Money();
  }
  for (int i : kSingles) s.A_LIQUI[i] = Money();
  s.A_DED_SDO.fill(std::nullopt);
  s.A_DED_APL.fill(std::nullopt);
  s.A_OD_BASE.fill(std::nullopt);
  s.A_DC.fill(std::nullopt);
}

Minimums ComputeMinimums(const MinimumsInput& in) {
  Minimums m;
  const int region = in.region;
  m.personal_state = kPersonalMinimum.state;
  m.personal_regional = Regional(kPersonalMinimum, region);
  AddAge(m, in.birth, in.year, region);
  AddDisability(m, in.disability, kWhole, region);

  if (in.joint) {
    if (in.spouse == ' ') {
      m.joint_reduction = kJointReductionSingleParent;
    } else if (in.spouse == '+') {
      m.joint_reduction = kJointReductionCouple;
      AddAge(m, in.spouse_birth, in.year, region);
      AddDisability(m, in.spouse_disability, kWhole, region);
    }
  }
  if (!in.joint && in.declarant != '1' && in.declarant != '2') return m;

  // Members not attributed to one parent count at half in an individual return.
  const Rate factor = in.joint ? kWhole : kHalf;
  auto counts = [&](char con) {
    return (in.joint && con != '-') || con == in.declarant || con == '0';
  };
  auto add_descendant = [&](Money amount, Rate share) {
    AddShared(m.descendants_state, m.descendants_regional, amount, amount, share);
  };
  std::vector<Ranked> ranking;

  for (const ChildData& c : in.children) {
    if (c.cla == ' ') continue;
    const bool files = c.cla == '+';
    const Money income = files ? c.income : Money();
    const char obliged = files ? c.obliged : ' ';
    if (In(c.relation, "34") && m.joint_reduction == kJointReductionSingleParent) {
      m.joint_reduction = Money();
    }
    if (!counts(c.cohabitation)) continue;
    Rate share{0, 1};
    if (In(c.relation, "3467")) {
      if (in.joint && income > kSharedCustodyIncome) {
        share = kWhole;
      } else if (in.joint || c.cohabitation == in.declarant) {
        share = kHalf;
      }
    } else {
      const bool own = (in.joint && c.cohabitation != '-') || c.cohabitation == in.declarant;
      share = own ? kWhole : factor;
    }
    const bool qualifies =
        income <= kDescendantMaxIncome && (in.joint || obliged != '+') &&
        (Under(c.birth, kDescendantMaxAge, in.year) || In(c.disability, "1234")) &&
        !share.is_zero();
    if (!qualifies) continue;
    if (c.death.empty()) {
      ranking.push_back({YearOf(c.birth), share});
    } else {
      add_descendant(kDescendantDeceased, share);
    }
    if (Recent(c.birth, c.adoption, in.year)) add_descendant(kDescendantUnderThree, share);
    AddDisability(m, c.disability, share, region);
  }

  for (const MemberData& o : in.members) {
    if (!o.present || !counts(o.cohabitation)) continue;
    const int64_t with = 1 + static_cast<int64_t>(std::max(o.others, 0));
    Rate share{1, with};
    if ((in.joint && o.cohabitation != '-') ||
        (o.cohabitation == in.declarant && !In(o.relation, "3467"))) {
      share = Rate{1, with};
    } else if (o.cohabitation == in.declarant) {
      share = kHalf;
    } else {
      share = Rate{factor.num, factor.den * with};
    }
    if (In(o.relation, "0123467")) {
      if (Under(o.birth, kDescendantMaxAge, in.year) || In(o.disability, "1234")) {
        if (o.death.empty()) {
          ranking.push_back({YearOf(o.birth), share});
        } else {
          add_descendant(kDescendantDeceased, share);
        }
        if (Recent(o.birth, o.adoption, in.year)) add_descendant(kDescendantUnderThree, share);
      }
    } else if (o.relation == '5') {
      if (AtLeast(o.birth, kOlderAge, in.year) || In(o.disability, "1234")) {
        AddShared(m.ascendants_state, m.ascendants_regional, kAscendantOver65, kAscendantOver65,
                  share);
      }
      if (AtLeast(o.birth, kOldestAge, in.year) && o.death.empty()) {
        AddShared(m.ascendants_state, m.ascendants_regional, kAscendantOver75, kAscendantOver75,
                  share);
      }
    }
    AddDisability(m, o.disability, share, region);
  }

  // Descendants by rank, oldest first; those born in the same year keep
  // their order and take the share of the first of that year.
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const Ranked& a, const Ranked& b) { return a.birth_year < b.birth_year; });
  const bool own_ranks = region == kRegionBaleares || region == kRegionMadrid;
  for (size_t i = 0; i < ranking.size(); ++i) {
    Rate share = ranking[i].share;
    for (size_t j = 0; j < i; ++j) {
      if (ranking[j].birth_year == ranking[i].birth_year) {
        share = ranking[j].share;
        break;
      }
    }
    const size_t rank = std::min<size_t>(i, 3);
    AddShared(m.descendants_state, m.descendants_regional, kDescendantState[rank],
              own_ranks ? kDescendantRegional412[rank] : kDescendantState[rank], share);
  }
  return m;
}

void ApplyMinimums(Session& s, const Minimums& m) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  L[kStatePersonalMinimum] = m.personal_state;
  L[kRegionalPersonalMinimum] = m.personal_regional;
  L[kStateDescendantsMinimum] = m.descendants_state;
  L[kRegionalDescendantsMinimum] = m.descendants_regional;
  L[kStateAscendantsMinimum] = m.ascendants_state;
  L[kRegionalAscendantsMinimum] = m.ascendants_regional;
  L[kStateDisabilityMinimum] = m.disability_state;
  L[kRegionalDisabilityMinimum] = m.disability_regional;
  L[kJointReductionAmount] = m.joint_reduction;
}

WorkAllowances CapWorkAllowances(Money net, Money mobility, Money disabled, Money disabled_cap) {
  WorkAllowances a{kOtherWorkExpenses, std::min(mobility, kMobilityIncrementCap),
                   std::min(disabled, disabled_cap)};
  if (net <= Money()) {
    a = WorkAllowances{};
  } else if (net <= a.other) {
    a = WorkAllowances{net, Money(), Money()};
  } else if (net < a.other + a.mobility) {
    a.mobility = net - a.other;
    a.disabled = Money();
  } else if (net < a.total()) {
    a.disabled = net - a.other - a.mobility;
  }
  return a;
}

Money WorkIncomeReductionUncapped(Money net, Money other, Date period_end) {
  if (other > kWorkReductionMaxOtherIncome) return Money();
  Money r;
  if (net <= kWorkReductionOldFullUpTo) {
    r = kWorkReductionOld;
  } else if (net <= kWorkReductionOldNoneAbove) {
    r = kWorkReductionOld - ApplyRate(net - kWorkReductionOldFullUpTo, kWorkReductionOldTaper);
  }
  if (r < Money()) r = Money();
  if (period_end >= kWorkReductionNewFrom) {
    Money fresh;
    bool applies = true;
    if (net <= kWorkReductionNewFullUpTo) {
      fresh = kWorkReductionNew;
    } else if (net <= kWorkReductionNewNoneAbove) {
      fresh =
          kWorkReductionNew - ApplyRate(net - kWorkReductionNewFullUpTo, kWorkReductionNewTaper);
    } else {
      applies = false;
    }
    if (applies) r += ApplyRate(fresh - r, kWorkReductionNewShare);
    if (r < Money()) r = Money();
  }
  return r;
}

Money WorkIncomeReduction(Money net, Money other, Date period_end, const WorkAllowances& a) {
  const Money room = net - a.total();
  if (room < Money()) return Money();
  return std::min(WorkIncomeReductionUncapped(net, other, period_end), room);
}

WorkAllowances ApplyWorkAllowances(Session& s, Money disabled_cap) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  IncomeFigures& f = s.figures;
  f.work_income = L[kWorkMoney] + L[kWorkInKind] + L[kWorkEmployerPlans] + L[kWorkV18] +
                  L[kWorkV17] - L[kWorkIrregularReduction];
  f.work_net = f.work_income - L[kWorkExpenses];
  const WorkAllowances a = CapWorkAllowances(f.work_net, L[kMobilityIncrement],
                                             L[kDisabledWorkerIncrement], disabled_cap);
  L[liq::kOtherWorkExpenses] = a.other;
  L[kMobilityIncrement] = a.mobility;
  L[kDisabledWorkerIncrement] = a.disabled;
  // No allowance applies to a net that is not positive.
  f.work_net_after_allowances = f.work_net - a.total();
  return a;
}

void ApplyWorkIncome(Session& s, Money stored_bases, Money disabled_cap, Date period_end) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  const WorkAllowances a = ApplyWorkAllowances(s, disabled_cap);
  const IncomeFigures& f = s.figures;
  const Money other = stored_bases - f.work_net_after_allowances;
  // The reduction is 0 when the net after the allowances is not positive.
  L[kWorkReduction] = WorkIncomeReduction(f.work_net, other, period_end, a);
  L[kWorkNet] = f.work_net_after_allowances - L[kWorkReduction];
  L[kGeneralIncome] -= L[kWorkReduction];
}

void OffsetGeneralBase(Session& s) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  const Money zero;
  // Pending balances against the positive gains of the general base.
  const Money gains = std::max(L[kGeneralGains], zero);
  if (gains <= zero) {
    L[kPendingAgainstGains] = zero;
  } else if (L[kPendingNegative] > gains) {
    L[kPendingAgainstGains] = gains;
    L[kPendingNegative] -= gains;
  } else {
    L[kPendingAgainstGains] = L[kPendingNegative];
    L[kPendingNegative] = zero;
  }
  // A negative gains balance, then the pending balances, against the income
  // part, together at most 25 % of it.
  Money income = std::max(L[kGeneralIncome], zero);
  const Money quarter = ApplyRate(L[kGeneralIncome], kOffsetShare);
  const Money balance =
      L[kGeneralGainsF2] + L[kGeneralGainsF4] + L[kGeneralGainsOther] - L[kGeneralLosses];
  Money loss = balance < zero ? -balance : zero;
  if (income <= zero) {
    loss = zero;
  } else {
    loss = std::min({loss, income, quarter});
    if (loss <= zero) loss = zero;
  }
  L[kGeneralLossOffset] = loss;
  income -= loss;
  Money pending;
  if (income > zero) {
    pending = std::min({L[kPendingNegative], income, quarter - loss});
    if (pending <= zero) pending = zero;
  }
  L[kPendingAgainstIncome] = pending;
  L[kPendingNegative] -= pending;
  L[kGeneralGains] = std::max(L[kGeneralGains], zero);
  L[kGeneralTaxableBase] = (L[kGeneralGains] - L[kPendingAgainstGains]) + L[kGeneralIncome] -
                           L[kGeneralLossOffset] - L[kPendingAgainstIncome];
}

}  // namespace declarix::calc
