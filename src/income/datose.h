// Imputed income (sections "E2" to "E5", menu keys "F1" to "F4"): one
// element per entity or transfer of one declarant, thirteen amounts each.
//
// Text of an element (TEXTO):
//   E2, E3, E5  1-45 the entity's business name ("En blanco anula"),
//               46-55 its tax identification number (edited only for E2)
//   E4          1-30 the transferee ("En blanco anula"), 31-60 the employer
//
// Amounts:
//   E2  V10 1 approval of the accounts / 2 close of the year; V1 the base
//       imputed; V2..V5 deductions before their limits; V7 withholdings;
//       V9 = V7 + V8; V11 always 4
//   E3  V1, V2; V3 = V1 - V2 (below 0 when V2 is the larger)
//   E4  V1, V2 income imputed, V3 payment on account
//   E5  V1, V2; V3 = V1 - V2 but not less than 15 % of V2 (may be overtyped)
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

// The section routine of "E2" to "E5" (element-engine contract, 13 amounts).
void DATOSE(shell::Shell& sh, shell::ElementState& st);

// F_E3 without the screen: kind 1 (E2) V9 = V7 + V8; kind 2 (E3) V3 =
// V1 - V2; kind 3 (E5) V3 = V1 - V2, raised to ROUND(V2 x 0.15, 2).
void F_E3(shell::Amounts& v, int kind);

}  // namespace declarix::income
