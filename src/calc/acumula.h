// Income accumulation: the items of one group (one family, one declarant,
// one section) added into the liquidation vector.
//
// F_ACUMRENT is the return driver's reading of a group: income, expense and
// withholding slots, the per-declarant welfare-plan arrays, the presence
// flags of A_APARTADO and the figures of the filing-obligation test.
// ReadLiquidationGroup is the second reading the liquidation makes of the
// same items (work income again, family deductions, carried-forward
// balances, deduction bases, other data).
//
// Every amount read is taken at the sharing factor of the group (1, or 0.50
// for the couple's common items in a spouse's return) and rounded to the
// cent before it is added; a sum of several fields of one item is shared
// and rounded as one sum. Sections without a rule add nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "calc/items.h"
#include "store/session.h"

namespace declarix::calc {

struct GroupContext {
  bool half = false;      // M_MUL 0.50: the couple's common items in a spouse's return
  size_t position = 1;    // M_POS: 1-based position of the declarant in the return
  char disability = ' ';  // DECLADIS of the declarant whose return is computed
};

// The group must be the items of one section, in index order.
void F_ACUMRENT(Session& s, const GroupContext& g, std::span<const Item* const> group);

// The liquidation's reading of a group.
void ReadLiquidationGroup(Session& s, const GroupContext& g, std::span<const Item* const> group);

// The highest VALORn that the two readings take from an item of section
// `apartado` (0 for sections without a rule): items read for the
// computation need no further amounts.
int ValuesRead(std::string_view apartado);

// Resizes every per-declarant array (A_TRA_REG ... A_PLANM) to `count`
// elements, all 0.
void ResetPlanArrays(Session& s, size_t count);

}  // namespace declarix::calc
