// Page 21 of the income return: the regional deductions of the family's
// region ("DA" items) in the record of its group of regions (tags 24 to 29),
// and the rental annex of record 29.
#pragma once

#include <string>

#include "base/money.h"
#include "forms/pages.h"

namespace declarix::forms {

// The identifications kept in the texts of the "DA" items (six slots):
// M_NONIF the description of slot 1 (text 1-20); M_NIF1 and M_NIF2 the
// first non-blank text 21-30 and 31-40, trimmed and zero-padded to 9;
// M_NIF3 the first non-blank text 41-60 as it stands. Blank when none.
struct RegionalIds {
  std::string M_NONIF = std::string(20, ' ');
  std::string M_NIF1 = std::string(9, ' ');
  std::string M_NIF2 = std::string(9, ' ');
  std::string M_NIF3 = std::string(20, ' ');
};
RegionalIds F_NIF_CA(const FormReturn& r);

// The rental data of the "DA" items: the first two landlords (items with
// V29 > 0) with their text (NIF padded to 9 and 11 blanks, or the
// description when there is no NIF), flag ("1" without a NIF) and V29, and
// the sum of V30 of every item with V29 or V30. Amounts whole: items common
// to the couple are not halved here.
struct RentalData {
  std::string M_NIF1, M_NIF2;
  std::string M_NONIF1 = "0", M_NONIF2 = "0";
  Money M_VAL291, M_VAL292, M_VAL30;
};
RentalData F_VAL_DA(const FormReturn& r);

// Closes the regional record (regions below 17) and writes the rental
// annex in record 29 when there is one; `amount` is the family's own
// rental deduction (M_DEDU_DA).
void F_IMP_DA(const FormReturn& r, PageState& p, int region, Money amount);

}  // namespace declarix::forms
