#include "view/planes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "calc/slots.h"

namespace declarix::view {

namespace {

Money Entry(const std::vector<Money>& a, int person) {
  return person >= 1 && person <= static_cast<int>(a.size()) ? a[static_cast<size_t>(person - 1)]
                                                            : Money();
}

size_t Persons(const std::vector<PlanCategory>& cats) {
  size_t n = 0;
  for (const PlanCategory& c : cats) {
    for (const std::vector<Money>* a : c.arrays) n = std::max(n, a->size());
  }
  return n;
}

// The first two persons with any contribution of the categories.
std::pair<int, int> FirstTwo(const std::vector<PlanCategory>& cats) {
  std::pair<int, int> who{0, 0};
  const int persons = static_cast<int>(Persons(cats));
  for (int n = 1; n <= persons && who.second == 0; ++n) {
    bool any = false;
    for (const PlanCategory& c : cats) any = any || !c.Of(n).is_zero();
    if (!any) continue;
    if (who.first == 0) {
      who.first = n;
    } else {
      who.second = n;
    }
  }
  return who;
}

// Splits `total` over the categories; `limits` (may be null) are the
// persons' limits.
void Split(PlanSplit& s, Money total, const std::vector<PlanCategory>& cats,
           const std::vector<Money>* limits) {
  s.A_PROV.fill(Money());
  std::tie(s.M_NN1, s.M_NN2) = FirstTwo(cats);
  if (s.M_NN1 == 0) return;

  const Money zero;
  Money given;                      // given to either person so far
  std::array<Money, 2> received{};  // by each person, against the limit
  const std::array<int, 2> who = {s.M_NN1, s.M_NN2};
  auto cut = [&](int i, Money c) {
    if (c < zero) c = zero;
    if (limits) {
      Money room = Entry(*limits, who[static_cast<size_t>(i)]) - received[static_cast<size_t>(i)];
      if (room < zero) room = zero;
      c = std::min(c, room);
    }
    return c;
  };
  for (const PlanCategory& c : cats) {
    Money rest = total - given;
    if (rest < zero) rest = zero;
    Money s1 = cut(0, c.Of(who[0]));
    Money s2;
    if (s.M_NN2 != 0) {
      s2 = cut(1, c.Of(who[1]));
      if (s1 + s2 > rest) {
        s1 = MulDiv(rest, s1, s1 + s2);
        s2 = rest - s1;
      }
    } else {
      s1 = std::min(s1, rest);
    }
    s.A_PROV[static_cast<size_t>(c.first_entry)] = s1;
    s.A_PROV[static_cast<size_t>(c.second_entry)] = s2;
    received[0] += s1;
    received[1] += s2;
    given += s1 + s2;
  }
}

}  // namespace

Money PlanCategory::Of(int position) const {
  Money m;
  for (const std::vector<Money>* a : arrays) m += Entry(*a, position);
  return m;
}

std::vector<PlanCategory> PlanCategories(const Session& s, PlanKind kind) {
  switch (kind) {
    case PlanKind::kGeneral:
      return {{{&s.A_PLAN4}, 1, 3},
              {{&s.A_PLAN7}, 7, 8},
              {{&s.A_PLAN, &s.A_PLAN1}, 2, 4},
              {{&s.A_PLAND, &s.A_PLAND1}, 5, 6}};
    case PlanKind::kDisabled:
      return {{{&s.A_PLAN9}, 1, 3}, {{&s.A_PLANP}, 7, 8}, {{&s.A_PLAN2}, 2, 4}, {{&s.A_PLAN3}, 5, 6}};
    case PlanKind::kPatrimony:
      return {{{&s.A_PLAN0}, 1, 3}, {{&s.A_PLAN8}, 2, 4}};
    case PlanKind::kSports:
      return {{{&s.A_PLANM}, 1, 3}, {{&s.A_PLAN6}, 2, 4}};
  }
  return {};
}

PlanSplit SplitPlan(const Session& s, PlanKind kind) {
  using namespace calc::liq;
  PlanSplit out;
  switch (kind) {
    case PlanKind::kGeneral:
      Split(out, s.A_LIQUI[kPlanReduction], PlanCategories(s, kind), &s.A_DEDU);
      break;
    case PlanKind::kDisabled:
      Split(out, s.A_LIQUI[kDisabledPlanReduction], PlanCategories(s, kind), nullptr);
      break;
    case PlanKind::kPatrimony:
      Split(out, s.A_LIQUI[kProtectedPatrimony], PlanCategories(s, kind), nullptr);
      break;
    case PlanKind::kSports:
      Split(out, s.A_LIQUI[kPlanMReduction], PlanCategories(s, kind), nullptr);
      break;
  }
  return out;
}

namespace {

void Store(Session& s, const PlanSplit& p) {
  s.M_NN1 = p.M_NN1;
  s.M_NN2 = p.M_NN2;
  s.A_PROV = p.A_PROV;
}

}  // namespace

std::pair<int, int> PlanPersons(const Session& s, PlanKind kind) {
  return FirstTwo(PlanCategories(s, kind));
}

bool F_PLANGEN(Session& s) {
  Store(s, SplitPlan(s, PlanKind::kGeneral));
  return true;
}

bool F_PLANMIN(Session& s) {
  Store(s, SplitPlan(s, PlanKind::kDisabled));
  return true;
}

bool F_PATRMIN(Session& s) {
  Store(s, SplitPlan(s, PlanKind::kPatrimony));
  return true;
}

bool F_PLANDEP(Session& s) {
  Store(s, SplitPlan(s, PlanKind::kSports));
  return true;
}

}  // namespace declarix::view
