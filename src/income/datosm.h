// Business deductions (sections "M4" and "M5"): investment in business
// activities, with the balances carried forward from earlier years.
//
// M4, 84 amounts, three screens per item (backgrounds "M1", "M2", "M3"):
//   text 1-12 description, 13-16 kept, 17 rate mark (" " 5 %, "+" 2.5 %)
//   V80, V81 net income invested; V1, V2 the amounts entitled to the
//   deduction, V82, V83 their deductions (5 % or 2.5 %); V84 invested this
//   year (the higher limits); V3 to V79 the balances carried forward.
// M5, 30 amounts, two screens (backgrounds "M6", "M9"):
//   text 1-54 description, 55 investment class (" 12345"), 56-60 kept
//   V1 to V8 the balances; V20 to V29 data of the investment (kept and
//   printed, not computed).
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

void DATOSM4(shell::Shell& sh, shell::ElementState& st);
void DATOSM5(shell::Shell& sh, shell::ElementState& st);

// F_DEDUM1_1's deduction of an invested amount: 2.5 % with the mark "+",
// otherwise 5 %.
Money InvestmentDeduction(Money invested, char mark);

}  // namespace declarix::income
