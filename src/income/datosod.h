// Other deductions ("OD"), other data of the return ("DC") and regional
// deductions ("DA"), one screen (DATOSOD) for the three; 30 amounts each.
//
// OD text: 1-12 description, 13-20 date (dd-mm-aa), 21-30 NIF, 31-50 account
// code or land-registry reference, 51-58 a second date, 59 loan/reference
// mark. Bases V1..V6, V9..V13 (lines 1 to 6 and 9 to 13) with their
// deductions V14..V26 (line n in V(n + 13)); V27 and V28 the rates of
// donations above 150.00 (35 or 40, 30 or 35); V29 a percentage, V30 the
// amount paid to the promoter, builder or landlord.
//
// DC text: 1-30 description, 31 a digit, 32 "+" loss of dwelling
// deductions, 33 the complementary-return key, 34-46 the receipt number.
//
// DA text: 1-20 description, 21-30 NIF of the landlord, 31-40 a further NIF
// or code, 41-60 further data (region 8: two dates and four blanks). The
// amounts follow the layout of the declarant's region (the spouse's for
// declarant 2); the computation sums the first n of them.
#pragma once

#include <span>

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

void DATOSOD(shell::Shell& sh, shell::ElementState& st);

// F_OD: the deduction of OD line n (1..13) of `v`, V(n + 13).
Money F_OD(const shell::Amounts& v, int line);

// A regional amount field.
struct RegionalField {
  int amount, row, col;
};
// The amounts of region `region` in screen order (empty for a region
// without regional deductions) and the count the computation sums.
std::span<const RegionalField> RegionalLayout(int region);
int RegionalCount(int region);

}  // namespace declarix::income
