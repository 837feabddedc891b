// The split of the plan reductions between two persons.
//
// The computation applies each kind of plan reduction as one total (slots
// 30, 31, 165 and 149 of A_LIQUI) after limiting each person's
// contributions. The pages that show the reductions per person split the
// applied total back: category by category in order of priority, each
// person's contribution cut to the room left under the person's limit
// (general plans only: A_DEDU), and shared in proportion when the two
// together exceed what is left of the total. The second person always gets
// the rest of the first one's rounded share, so no cent is lost.
//
//   routine     total  categories in priority order              limit
//   F_PLANGEN   30     A_PLAN4, A_PLAN7, A_PLAN+A_PLAN1,          A_DEDU
//                      A_PLAND+A_PLAND1
//   F_PLANMIN   31     A_PLAN9, A_PLANP, A_PLAN2, A_PLAN3         none
//   F_PATRMIN   165    A_PLAN0, A_PLAN8                           none
//   F_PLANDEP   149    A_PLANM, A_PLAN6                           none
//
// Results: M_NN1, M_NN2 (positions, from 1, of the first two persons with
// any contribution of the routine's categories; 0 for none) and A_PROV:
// four categories -> entries (first person, second person) 1/3, 7/8, 2/4,
// 5/6; two categories -> 1/3, 2/4. A third person is ignored.
#pragma once

#include <utility>
#include <vector>

#include "store/session.h"

namespace declarix::view {

// One category of a routine: the per-person arrays whose sum is a person's
// contribution, and the A_PROV entries of its first and second person.
struct PlanCategory {
  std::vector<const std::vector<Money>*> arrays;
  int first_entry = 0;
  int second_entry = 0;
  // The contribution of the person at `position` (from 1); 0 outside.
  Money Of(int position) const;
};

enum class PlanKind { kGeneral, kDisabled, kPatrimony, kSports };

// The categories of a routine in order of priority (the table above).
std::vector<PlanCategory> PlanCategories(const Session& s, PlanKind kind);

// The split of one routine computed without touching the session (the
// form pages read it from a computed return they must not change).
struct PlanSplit {
  int M_NN1 = 0, M_NN2 = 0;
  Slots<Money, 8> A_PROV;
};
PlanSplit SplitPlan(const Session& s, PlanKind kind);
// The first two persons (positions from 1; 0 for none) with any
// contribution of the routine's categories: M_NN1 and M_NN2 of the split,
// without changing the session.
std::pair<int, int> PlanPersons(const Session& s, PlanKind kind);

bool F_PLANGEN(Session& s);
bool F_PLANMIN(Session& s);
bool F_PATRMIN(Session& s);
bool F_PLANDEP(Session& s);

}  // namespace declarix::view
