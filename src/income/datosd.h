// Economic activities (sections "D1" direct estimation, normal mode; "D2"
// direct estimation, simplified mode; "D4" objective estimation by
// modules; "D5" agricultural, livestock and forestry activities by
// modules): one element per activity of one declarant, 33 amounts. The net
// income of the activity is worked out on the screen while the fields are
// validated, and every step is kept in the element's own amounts, so that
// the computation only adds stored values: V30 is the net income of every
// regime.
//
// Text of an element (TEXTO), by regime:
//   D1, D2  1-27 activity, 28-33 epigraph "###.##", 34-57 carried,
//           58 "+" advance of author's rights, 59 "+" cash basis,
//           60 activity key 1-5, 61-70 carried
//   D4      1-27 activity, 28-33 epigraph, 34-59 carried, 60 "+" cash
//           basis, 61-70 carried
//   D5      1-18 activity, 19 blank, 20-23 index of organic farming /
//           electric irrigation, 24-27 index of forestry, 28-32 activity
//           class (first character 1-9), 33 "+" transformation, 34 "+"
//           coefficients reduced for extraordinary causes, 35-38 hired
//           means, 39-42 salaried staff, 43-46 leased land, 47-50 feed
//           bought over 50 %, 51-54 reduced yield <= 9,447.91, 55-59 the
//           modified coefficient, 60 "+" cash basis
//
// Amounts, D1 and D2: V27 withholdings, V28 instalments; income V1, V2,
// V3, V31; expenses V5..V20, V32, V33 (V20 typed only in D1); V21 (D2)
// the provision for hard-to-justify expenses, 5 % (10 % for key "2" with
// author's rights) of the net, at most 2,000.00, none when V24 > 0; V25
// income of long generation and V26 its 30 % reduction; reductions V24,
// V23 (art. 32.2.3), V29; V30 the net income.
// D4: V28 instalments; V1..V7 the units of the epigraph's modules and
// V11..V17 their yields (units x yield per unit); V19, V20 subtracted; V18
// special index, V8 small size, V9 season, V10 new activity; V22 the
// module yield (with the 30 % excess increase over the epigraph's
// threshold); V21 the 5 % reduction; V31, V23 subtracted, V27 added; V25,
// V26 long generation; V24 art. 32.2.3; V29 withholdings; V30 net income.
// D5: V27 withholdings, V28 instalments; V1..V16 income of the product
// groups; V18 the sum of income x index of each group; V19 subtracted;
// V20 the previous net yield x the seven indices; V17 its 5 %; V23 the
// percentage (0 or 25) of the reduction of Law 19/95 and V29 that
// reduction; V22 subtracted; V25, V26 long generation; V31 art. 32.2.3;
// V30 net income.
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

// The section routine of the four regimes (element-engine contract, 33
// amounts); the regime is st.MAPARTADO.
void DATOSD(shell::Shell& sh, shell::ElementState& st);

// The reduction of article 32.2.3 for a sum of other incomes: 1,620.00 up
// to 8,000.00; 1,620.00 - 0.405 x (sum - 8,000.00) up to 12,000.00; 0 above
// it and for a sum of 0 or less.
Money ReductionForIncomes(Money sum_of_incomes);

inline constexpr int kActivityAmounts = 33;

}  // namespace declarix::income
