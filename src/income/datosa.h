// Work income (section "A "): one element per payer, employer or pension
// payer, of one declarant. The couple's common key "0" is never offered.
//
// Text of an element (TEXTO):
//   piece 1  1-30  payer ("En blanco anula": blank deletes the element)
//   piece 2    31  kind: blank active work, "1" labour pension, "2"
//                  compensatory pension, "3" maintenance from parents,
//                  "4" other income of non-active persons
//   piece 3 32-51  second text
//   piece 4    52  "1": advance of author's rights
//   piece 5    53  "1": relocation of an unemployed worker
//
// Amounts (VALOR1..VALOR18):
//   V2 withholding on money income      V4 income in money
//   V1 valuation of income in kind      V3 payment on account in kind
//   V14 payment on account passed on to the worker
//   V5 income in kind = V1 + V3 - V14 (recomputed as the other fields are left)
//   V6 employer contributions to welfare plans
//   V18, V17 further income amounts
//   V7 income with a reduction for irregularity, V8 its percentage,
//   V9 the reduction = ROUND(V7 x V8 / 100, 2) (may be overtyped)
//   V10, V11 deductible expenses; V12 up to 500.00; V13 up to 300.00
//   V15 1 when piece 5 is "1" (geographic mobility mark); V16 unused
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

// The section routine (element-engine contract, 18 amounts).
void DATOSA(shell::Shell& sh, shell::ElementState& st);

// Validation of every field but the payer: recomputes V15, V5 and V9 as
// the field just left asks and shows the computed lines. With no field
// (the element only shown or being deleted) only the computed lines. True.
bool F_TRAB(shell::Shell& sh, shell::ElementState& st, const shell::ElementField* left);

// The computed lines of the element screen.
struct WorkLines {
  Money income;    // V4 + V5 + V6 + V18 + V17 - V9
  Money expenses;  // V10 + V11 + V12 + V13
  Money net;       // income - expenses
};
WorkLines ComputeWorkLines(const shell::Amounts& v);

// The section's description for the engine.
const shell::SectionOps& WorkIncomeOps();

// Caps of two expenses, per element and for the group's totals.
inline constexpr Money kMaxProfessionalFees = Money::Units(500);  // V12
inline constexpr Money kMaxLegalDefence = Money::Units(300);      // V13

}  // namespace declarix::income
