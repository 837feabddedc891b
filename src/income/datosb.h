// Real-estate income (section "B ", menu key "C "): one element per
// property of the declarant. Every element first passes through the wealth
// link (wealth/patri.h), which can make the property also a wealth item.
//
// Text of an element (TEXTO):
//   piece 3  1-2   ownership/use codes: "P " not linked; blank when the
//                  reference is blank; a linked element keeps its wealth
//                  item's codes
//   piece 1  3-22  cadastral reference ("En blanco anula")
//   piece 2 23-57  description
//           58-59  blanks
//   piece 5    60  one-character code (a linked element's valuation code)
//   piece 4 61-70  NIF of the tenant, entity, former spouse or landlord
// A linked element's text is the wealth item's; the reference and
// description fields are then not offered.
//
// Amounts (VALOR1..VALOR33):
//   V4 ownership %, V23 usufruct %, V7 cadastral situation 1-5, V21 nature
//   1 urban 2 rural, V5 use 0-8, V6 habitual dwelling 0-4
//   V1 imputed income (Ins: imputation), V2 its value key 0-3, V3 days,
//   V20 computable percentage
//   V8 withholdings, V9 rental income
//   V30..V33 interest and repairs pending from 2014..2017, V22 applied
//   V10 interest and repairs of 2018, V12 deducted, V11 carried forward
//   V24..V29 other expenses, V13 their sum
//   V16 further deduction, V17 base of the 30 % reduction, V18 reduction
//   V14 minimum yield (Ins: imputation), V15 increase up to it
//   V19 net yield of the letting
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

// The section routine (element-engine contract, 33 amounts).
void DATOSB(shell::Shell& sh, shell::ElementState& st);

// The derived amounts of F_INMO2 (V22, V12, V11, V19, V15, and V18 when
// the base of the reduction was just left), as the element screen shows.
struct RealEstateLines {
  Money pending;   // V30 + V31 + V32 + V33
  Money applied;   // V22 + V12
  Money net_before_reductions;  // V9 - V22 - V12 - V13
  Money net;       // V19
  Money total;     // V1 + V19
};
RealEstateLines F_INMO2Compute(shell::Amounts& v, bool reduction_base_left);

// Validation of the amount fields: recomputes and shows the lines. True.
bool F_INMO2(shell::Shell& sh, shell::ElementState& st, const shell::ElementField* left);

// The imputation (key 0-3) of value V at percentage P for D days.
Money ImputedIncome(Money value, Money percent, int64_t days, int key);

const shell::SectionOps& RealEstateOps();

}  // namespace declarix::income
