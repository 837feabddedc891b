// Figures of the income return derived from the vector (Session::figures):
// worked out here once, at the step of the computation where their slots
// are final, and read by every page that shows or files them.
//
// The work figures are filled with the allowances (minimos.h,
// ApplyWorkAllowances), the gross taxes at the end of the scales, the net
// totals and the view's pages at the end of the liquidation.
#pragma once

#include "base/money.h"
#include "store/session.h"

namespace declarix::calc {

// A tax or a deduction shared half state, half regional: the state half is
// ROUND(amount x 0.50, 2), the regional half what is left.
Money StateHalf(Money amount);
Money RegionalHalf(Money amount);

// The gross taxes and the savings average rates, from the scale slots
// (51 to 56, 26, 36, 179, 180) and slot 39.
void DeriveGrossTaxes(Session& s);

// The state and regional net taxes with the amounts added to the tax
// (slots 133, 134, 136 to 139, 76, 77), and the regional share of the tax
// against its advance payments (with slots 75, 140).
void DeriveNetTaxTotals(Session& s);

// The pages of the income view that have data: A_PAGINA, completed with the
// view pages that show sections of other form pages or the figures of the
// liquidation (view code k + 1 in entry k).
void DeriveViewPages(Session& s);

}  // namespace declarix::calc
