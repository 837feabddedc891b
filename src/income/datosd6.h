// Income attributed by entities (section "D6", menu key "E6"): one element
// per entity of one declarant, thirty-five amounts each.
//
// Text of an element (TEXTO): 1-27 the entity's name or foreign
// identification ("En blanco anula"), 28-36 its tax identification number
// (blank for a foreign entity), 37 "+" when the activity income follows the
// cash-basis criterion.
//
// Amounts:
//   V1 share in the entity (percent); V27 withholdings, V28 payments on account
//   capital income  V2 income, V3 V4 deductions, V5 = V2 - V3 - V4 (editable);
//                   V6, V7 savings-base capital income
//   real estate     V8 income, V9 expenses, V10 V14 reductions,
//                   V11 = V8 - V9 - V10 - V14 (editable)
//   activities      V12 income, V13 expenses, V31..V34 reductions,
//                   V15 = V12 - V13 - V31 - V32 - V33 - V34 (editable)
//   gains           V16 V17 general base; V18 gain, V21 V22 V35 exempt,
//                   V19 V20 transfer values, V24 reduction, V23 reducible
//                   gain, V25 = V18 - V21 - V22 - V35 - V24 (editable),
//                   V29 = V25 imputed to the year (editable), V30 losses
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

// The section routine of "D6" (element-engine contract, 35 amounts).
void DATOSD6(shell::Shell& sh, shell::ElementState& st);

// The figures of F_ATRIB without the screen: the net incomes V5, V11 and
// V15 as the amount just left (`left`) asks (0: all three).
void AttributedNets(shell::Amounts& v, int left);
// F_ATRIB2 without the screen: V25 (unless it was just typed) and V29.
void AttributedGain(shell::Amounts& v, int left);

}  // namespace declarix::income
