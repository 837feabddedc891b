// Gross income tax: the state and regional scales on the liquid bases.
//
// F_CUOTAGEN turns the liquid bases and the applied minimums left in the
// liquidation vector (slots 34, 24, 39, 105, 118, 119, 177, 178) into the
// gross tax slots 26, 36, 51 to 56, 179, 180, the bracket details 96 to 110
// and the average rates MTIPMEDA, MTIPMEDB, MTIPMEDC. The region of the
// return is MCOMUNIDAD. It reads and writes nothing else.
#pragma once

#include "base/money.h"
#include "calc/scale.h"
#include "store/session.h"

namespace declarix::calc {

// Runs a scale on a base and records it in the vector: the tax in slot
// `slot_tax`, and, for each other slot number above 0, the tax at the lower
// limit, the lower limit and the marginal rate (in percent, 12.00 for 12 %).
// A base <= 0 records zeros. Returns what was recorded.
ScaleResult F_CUO(Session& s, const Scale& scale, Money base, int slot_tax, int slot_tax_at_lower,
                  int slot_lower, int slot_rate);

// The state scale (F_CUO00) and the regional scale of `region` (F_CUO01 ..
// F_CUO21) run the same way; a region without a scale records zeros.
ScaleResult F_CUO00(Session& s, Money base, int slot_tax, int slot_tax_at_lower, int slot_lower,
                    int slot_rate);
ScaleResult F_CUOCOM(Session& s, int region, Money base, int slot_tax, int slot_tax_at_lower,
                     int slot_lower, int slot_rate);

// How the general liquid base is split when annuities are paid to children:
// the scales run apart on the annuities and on the rest, and the minimum
// taxed at the scale grows by a fixed amount.
struct GeneralBaseSplit {
  Money annuities{};         // A: slot 24 when the base exceeds it, else 0
  Money rest{};              // R: the rest of the base, plus exempt income taken for the rate
  Money minimum_increase{};  // added to the state and regional minimums
};
GeneralBaseSplit SplitGeneralBase(Money liquid_base_taxed, Money annuities,
                                  Money exempt_with_progression);

// The gross tax of the general and savings bases (see the file comment).
void F_CUOTAGEN(Session& s);

}  // namespace declarix::calc
